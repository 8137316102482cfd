#pragma once
// Scenario steps that fill in the feedback form, as the end-to-end tests write them into a
// scenario's timeline.
#include <string>
#include <utility>

namespace velmora::e2e {

// One process's timeline ("main" or "observer"): each step waits for what it acts on (the form's
// window showing some state) instead of a time, and runs right after the step before it.
class FormSteps {
public:
    explicit FormSteps(std::string process) : process_(std::move(process)) {}

    // Chooses a status menu item `at` seconds after the process's start.
    FormSteps& choose(double at, const std::string& title) {
        time_ = at;
        return add(R"("action": "chooseMenuItem", "title": ")" + title + "\"");
    }
    // Holds the timeline until the feedback form shows `showing` (a part of its description).
    FormSteps& waitFor(const std::string& showing) {
        return add(R"("action": "waitForWindow", "title": "Send Feedback", "showing": ")" + showing + "\"");
    }
    FormSteps& fill() {
        for (const char* step : {R"("action": "typeText", "field": "email", "text": "ada@example.com")",
                                 R"("action": "leaveField", "field": "email")",
                                 R"("action": "typeText", "field": "subject", "text": "Vanished mid-talk")",
                                 R"("action": "leaveField", "field": "subject")",
                                 R"("action": "typeText", "field": "description", "text": "The helper disappeared on slide 3.")",
                                 R"("action": "leaveField", "field": "description")"})
            add(step);
        return *this;
    }
    FormSteps& press(const std::string& button) { return add(R"("action": "pressButton", "button": ")" + button + "\""); }

    const std::string& text() const { return text_; }

private:
    FormSteps& add(const std::string& body) {
        text_ += (text_.empty() ? "" : ",\n") + std::string(R"(    {"process": ")") + process_ + R"(", "at": )" +
                 std::to_string(time_) + ", " + body + "}";
        return *this;
    }

    std::string process_;
    double time_ = 0;
    std::string text_;
};

// The observer's crash form, once shown: filled in, then the buttons pressed.
inline FormSteps crashForm() {
    FormSteps steps("observer");
    steps.waitFor("feedback form (crash mode)").fill();
    return steps;
}

} // namespace velmora::e2e

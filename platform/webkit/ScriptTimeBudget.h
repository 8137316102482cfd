#pragma once
// A bound on the total running time of a series of script evaluations: one page's scripts (its
// frames' included), or the script hooks run for one input event. An evaluation under a budget
// stops at its own bound or when the budget runs out, whichever comes first; once the budget is
// spent, evaluations under it run nothing (as if they had timed out). What counts is the time the
// scripts ran, not the time between them. Main thread only.
namespace platform {

class ScriptTimeBudget {
public:
    // One page's scripts, and the hooks of one input event: together they hold input up for about
    // two seconds at most.
    static constexpr double pageSeconds = 1.0;
    static constexpr double eventSeconds = 1.0;

    explicit ScriptTimeBudget(double seconds) : remaining_(seconds) {}

    double remaining() const { return remaining_ > 0 ? remaining_ : 0; }
    bool isSpent() const { return remaining_ <= 0; }
    void spend(double seconds) {
        if (seconds > 0) remaining_ -= seconds;
    }

private:
    double remaining_;
};

} // namespace platform

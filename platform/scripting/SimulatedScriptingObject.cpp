/*
 * Scripting objects backed by a simulated application's ScriptingModel. Each object pairs the
 * model with a reference and forwards every call to the model. wrap turns any reference the model
 * returns into a new object over the same model, so following properties gives further live
 * references. The application object delegates most calls to a root object built from
 * "application" and 0, and adds activation and liveness taken from the application itself.
 */
#include "platform/scripting/SimulatedScriptingObject.h"

namespace platform {

SimulatedScriptingObject::SimulatedScriptingObject(std::shared_ptr<ScriptingModel> model, ScriptingReference reference)
    : model_(std::move(model)), reference_(std::move(reference)) {}

// A reference becomes a new object sharing this model; any other alternative is moved out as the
// plain Value.
Value SimulatedScriptingObject::wrap(const std::shared_ptr<ScriptingModel>& model, ScriptingValue value) {
    if (auto* reference = std::get_if<ScriptingReference>(&value))
        return Value(std::make_shared<SimulatedScriptingObject>(model, std::move(*reference)));
    return std::get<Value>(std::move(value));
}

bool SimulatedScriptingObject::respondsTo(const std::string& member) const {
    // Answers from the class's declared members rather than from whether the object still exists.
    return model_->member(reference_.className, member).has_value();
}

Value SimulatedScriptingObject::property(const std::string& name) const {
    return wrap(model_, model_->property(reference_, name));
}

// Each reference in the model's list becomes its own object; an empty list gives an empty vector.
std::vector<std::shared_ptr<ScriptingObject>> SimulatedScriptingObject::elements(const std::string& name) const {
    std::vector<std::shared_ptr<ScriptingObject>> objects;
    for (auto& reference : model_->elements(reference_, name))
        objects.push_back(std::make_shared<SimulatedScriptingObject>(model_, std::move(reference)));
    return objects;
}

Value SimulatedScriptingObject::get() const { return wrap(model_, model_->get(reference_)); }

Value SimulatedScriptingObject::send(const std::string& command, const Array& arguments) {
    return model_->send(reference_, command, arguments);
}

// Goes to the model rather than through get(), so the model can hand out its own text instead of
// the base class's copy.
std::shared_ptr<const std::string> SimulatedScriptingObject::getText() const { return model_->getText(reference_); }

std::shared_ptr<const std::string> SimulatedScriptingObject::textProperty(const std::string& name) const {
    return model_->textProperty(reference_, name);
}

// Members initialize in declaration order: model_ is read from application_, and root_ needs
// model_, so this order must hold.
SimulatedScriptingApplication::SimulatedScriptingApplication(std::shared_ptr<SimulatedApplication> application)
    : application_(std::move(application)),
      model_(application_->scriptingModel()),
      root_(model_, ScriptingReference{"application", 0}) {}

bool SimulatedScriptingApplication::respondsTo(const std::string& member) const { return root_.respondsTo(member); }

Value SimulatedScriptingApplication::property(const std::string& name) const { return root_.property(name); }

std::vector<std::shared_ptr<ScriptingObject>> SimulatedScriptingApplication::elements(const std::string& name) const {
    return root_.elements(name);
}

Value SimulatedScriptingApplication::get() const { return root_.get(); }

Value SimulatedScriptingApplication::send(const std::string& command, const Array& arguments) {
    return model_->send(ScriptingReference{"application", 0}, command, arguments);
}

std::shared_ptr<const std::string> SimulatedScriptingApplication::getText() const { return root_.getText(); }

std::shared_ptr<const std::string> SimulatedScriptingApplication::textProperty(const std::string& name) const {
    return root_.textProperty(name);
}

// When the dictionary declares "activate", the model's command is used; otherwise the application
// is activated directly.
void SimulatedScriptingApplication::activate() {
    // The bridge's own activation works whatever the dictionary declares.
    if (model_->member("application", "activate"))
        model_->send(ScriptingReference{"application", 0}, "activate", {});
    else
        application_->activate();
}

// Liveness comes from the application rather than the model, so stale references read empty values
// while this reports false.
bool SimulatedScriptingApplication::isRunning() const { return !application_->isTerminated(); }

}  // namespace platform

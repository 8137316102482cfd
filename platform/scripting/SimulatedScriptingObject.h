#pragma once
// The scripting bridge over a simulated application's model: live references into it. Each call
// goes to the model (which locks its own state), so an object outlives what it refers to and then
// reads empty values. Any thread.
#include "platform/desktop/ScriptingModel.h"
#include "platform/desktop/SimulatedApplication.h"
#include "platform/scripting/ScriptingApplication.h"

#include <memory>

namespace platform {

class SimulatedScriptingObject final : public ScriptingObject {
public:
    SimulatedScriptingObject(std::shared_ptr<ScriptingModel> model, ScriptingReference reference);

    const ScriptingReference& reference() const { return reference_; }

    bool respondsTo(const std::string& member) const override;
    Value property(const std::string& name) const override;
    std::vector<std::shared_ptr<ScriptingObject>> elements(const std::string& name) const override;
    Value get() const override;
    Value send(const std::string& command, const Array& arguments = {}) override;
    std::shared_ptr<const std::string> getText() const override;
    std::shared_ptr<const std::string> textProperty(const std::string& name) const override;

    // A model value as the bridge hands it out: references become scripting objects.
    static Value wrap(const std::shared_ptr<ScriptingModel>& model, ScriptingValue value);

private:
    const std::shared_ptr<ScriptingModel> model_;
    const ScriptingReference reference_;
};

class SimulatedScriptingApplication final : public ScriptingApplication {
public:
    explicit SimulatedScriptingApplication(std::shared_ptr<SimulatedApplication> application);

    bool respondsTo(const std::string& member) const override;
    Value property(const std::string& name) const override;
    std::vector<std::shared_ptr<ScriptingObject>> elements(const std::string& name) const override;
    Value get() const override;
    Value send(const std::string& command, const Array& arguments = {}) override;
    std::shared_ptr<const std::string> getText() const override;
    std::shared_ptr<const std::string> textProperty(const std::string& name) const override;

    void activate() override;
    bool isRunning() const override;

private:
    const std::shared_ptr<SimulatedApplication> application_;
    const std::shared_ptr<ScriptingModel> model_;
    SimulatedScriptingObject root_;
};

} // namespace platform

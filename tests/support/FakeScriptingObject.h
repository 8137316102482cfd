/*
 * The object and the application fakes each own a `FakeScriptingMembers` and forward every bridge
 * query (`respondsTo`, `property`, `elements`, `get`, `send`) to it. Their `set` and `addCommand`
 * return `*this`, so a test can build a fake in one chained expression. Constructors are private,
 * so instances exist only through `make()`, inside a `shared_ptr`. The application adds a running
 * flag of its own, under its own mutex, that starts out true.
 */
#pragma once
// In-memory scripting-bridge objects for tests. Members are what the fake responds to: properties
// (set), element lists (setElements) and commands (addCommand); remove() hides a member, as an
// application version without it would. Sent commands are recorded in order. Thread-safe.
#include "platform/scripting/ScriptingApplication.h"
#include "platform/scripting/ScriptingObject.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace velmora::testing {

// One lock guards all five tables. The only way to change `properties_`, `elements_`, `commands_`,
// `resolved_` or `sent_` is through the functions below.
class FakeScriptingMembers {
public:
    void set(const std::string& name, platform::Value value);
    void setElements(const std::string& name, std::vector<std::shared_ptr<platform::ScriptingObject>> elements);
    void addCommand(const std::string& name);
    void remove(const std::string& name);
    void setResolved(platform::Value value);
    void record(const std::string& command);

    bool respondsTo(const std::string& member) const;
    platform::Value property(const std::string& name) const;
    std::vector<std::shared_ptr<platform::ScriptingObject>> elements(const std::string& name) const;
    platform::Value get() const;
    platform::Value send(const std::string& command);
    std::vector<std::string> sentCommands() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, platform::Value> properties_;
    std::map<std::string, std::vector<std::shared_ptr<platform::ScriptingObject>>> elements_;
    std::set<std::string> commands_;
    // Returned by `get()`; it stays a default `Value` until `setResolved` is called.
    platform::Value resolved_;
    std::vector<std::string> sent_;
};

class FakeScriptingObject final : public platform::ScriptingObject {
public:
    // `make_shared` cannot reach the private constructor, which is why `shared_ptr` is built from
    // `new` here.
    static std::shared_ptr<FakeScriptingObject> make() { return std::shared_ptr<FakeScriptingObject>(new FakeScriptingObject); }

    // Gives access to the setters that have no chained wrapper here, such as `setElements`,
    // `remove` and `setResolved`.
    FakeScriptingMembers& members() { return members_; }
    FakeScriptingObject& set(const std::string& name, platform::Value value) {
        members_.set(name, std::move(value));
        return *this;
    }
    FakeScriptingObject& addCommand(const std::string& name) {
        members_.addCommand(name);
        return *this;
    }
    std::vector<std::string> sentCommands() const { return members_.sentCommands(); }

    bool respondsTo(const std::string& member) const override { return members_.respondsTo(member); }
    platform::Value property(const std::string& name) const override { return members_.property(name); }
    std::vector<std::shared_ptr<platform::ScriptingObject>> elements(const std::string& name) const override {
        return members_.elements(name);
    }
    platform::Value get() const override { return members_.get(); }
    // The argument array is dropped, so a test sees only the command's name, never its arguments.
    platform::Value send(const std::string& command, const platform::Array& = {}) override {
        return members_.send(command);
    }

private:
    FakeScriptingObject() = default;
    FakeScriptingMembers members_;
};

// activate() and isRunning() belong to the bridge: always answered, "activate" is recorded.
class FakeScriptingApplication final : public platform::ScriptingApplication {
public:
    static std::shared_ptr<FakeScriptingApplication> make() {
        return std::shared_ptr<FakeScriptingApplication>(new FakeScriptingApplication);
    }

    FakeScriptingMembers& members() { return members_; }
    FakeScriptingApplication& set(const std::string& name, platform::Value value) {
        members_.set(name, std::move(value));
        return *this;
    }
    FakeScriptingApplication& addCommand(const std::string& name) {
        members_.addCommand(name);
        return *this;
    }
    void setRunning(bool running);
    std::vector<std::string> sentCommands() const { return members_.sentCommands(); }

    // Recorded through `record`, not `send`, so "activate" appears in `sentCommands` even though
    // it was never declared with `addCommand`.
    void activate() override { members_.record("activate"); }
    bool isRunning() const override;
    bool respondsTo(const std::string& member) const override { return members_.respondsTo(member); }
    platform::Value property(const std::string& name) const override { return members_.property(name); }
    std::vector<std::shared_ptr<platform::ScriptingObject>> elements(const std::string& name) const override {
        return members_.elements(name);
    }
    platform::Value get() const override { return members_.get(); }
    platform::Value send(const std::string& command, const platform::Array& = {}) override {
        return members_.send(command);
    }

private:
    FakeScriptingApplication() = default;
    FakeScriptingMembers members_;
    // Guards only `running_`; the members lock their own tables.
    mutable std::mutex mutex_;
    bool running_ = true;
};

} // namespace velmora::testing

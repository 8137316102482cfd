/*
 * Every member of `FakeScriptingMembers` takes the one mutex, so bridge queries and test setup may
 * run on different threads. A name counts as a member if it is in any of the three tables:
 * properties, elements or commands. Missing properties read as a default `Value` and missing
 * element lists as empty. `send` records a command only if it was declared, while `record` appends
 * unconditionally. That is how a bridge-level call such as `activate` ends up in `sentCommands`
 * without being declared.
 */
#include "tests/support/FakeScriptingObject.h"

namespace velmora::testing {

void FakeScriptingMembers::set(const std::string& name, platform::Value value) {
    std::lock_guard lock(mutex_);
    // Setting a property again overwrites its earlier value.
    properties_[name] = std::move(value);
}

void FakeScriptingMembers::setElements(const std::string& name,
                                       std::vector<std::shared_ptr<platform::ScriptingObject>> elements) {
    std::lock_guard lock(mutex_);
    elements_[name] = std::move(elements);
}

void FakeScriptingMembers::addCommand(const std::string& name) {
    std::lock_guard lock(mutex_);
    commands_.insert(name);
}

// The name is erased from all three tables, so `respondsTo` turns false whichever table held it.
void FakeScriptingMembers::remove(const std::string& name) {
    std::lock_guard lock(mutex_);
    properties_.erase(name);
    elements_.erase(name);
    commands_.erase(name);
}

void FakeScriptingMembers::setResolved(platform::Value value) {
    std::lock_guard lock(mutex_);
    resolved_ = std::move(value);
}

void FakeScriptingMembers::record(const std::string& command) {
    std::lock_guard lock(mutex_);
    sent_.push_back(command);
}

bool FakeScriptingMembers::respondsTo(const std::string& member) const {
    std::lock_guard lock(mutex_);
    return properties_.count(member) || elements_.count(member) || commands_.count(member);
}

platform::Value FakeScriptingMembers::property(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto found = properties_.find(name);
    // Returns a copy of the stored value, made under the lock, so later `set` calls do not change
    // what the caller holds.
    return found == properties_.end() ? platform::Value() : found->second;
}

std::vector<std::shared_ptr<platform::ScriptingObject>> FakeScriptingMembers::elements(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto found = elements_.find(name);
    return found == elements_.end() ? std::vector<std::shared_ptr<platform::ScriptingObject>>{} : found->second;
}

platform::Value FakeScriptingMembers::get() const {
    std::lock_guard lock(mutex_);
    return resolved_;
}

platform::Value FakeScriptingMembers::send(const std::string& command) {
    std::lock_guard lock(mutex_);
    // A command the object does not declare is not delivered, as the bridge would refuse it.
    if (commands_.count(command)) sent_.push_back(command);
    // The reply is an empty `Value` whether or not the command was delivered. Only `sentCommands`
    // shows the difference.
    return {};
}

std::vector<std::string> FakeScriptingMembers::sentCommands() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void FakeScriptingApplication::setRunning(bool running) {
    std::lock_guard lock(mutex_);
    running_ = running;
}

bool FakeScriptingApplication::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

} // namespace velmora::testing

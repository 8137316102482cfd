/*
 * Reads look up a key in the store's current snapshot and, only when it is absent there, in the
 * in-memory registration dictionary under mutex_. The typed getters then narrow the returned Value
 * without converting between kinds. Writes first check that the value can be stored and whether
 * the snapshot already holds an equal value, so unchanged writes and removals of absent keys never
 * call the store's update. A process-wide instance lives in a leaked slot guarded by a mutex. It
 * is built on first use with a JSON file store at a path taken from XDG_CONFIG_HOME or HOME plus
 * the bundle identifier or the executable name.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/JsonFileUserDefaultsStore.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/SettingsJson.h"

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

// Pairs the shared instance with its own mutex so standard() and setStandard() may run
// concurrently from any thread.
struct StandardSlot {
    std::mutex mutex;
    std::shared_ptr<UserDefaults> defaults;
};

StandardSlot& standardSlot() {
    static auto* slot = new StandardSlot; // never destroyed: settings may be read at exit
    return *slot;
}

// Tries HOME when set and non-empty, then the password database entry for the real user id, then
// "/tmp".
std::string homeDirectory() {
    if (auto home = ProcessInfo::processInfo().environment("HOME"); home && !home->empty()) return *home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

std::string executableName() {
    char buffer[4096];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // A failed readlink (-1) or an empty result falls back to "settings".
    if (length <= 0) return "settings";
    std::string path(buffer, static_cast<std::size_t>(length));
    // rfind gives npos when there is no slash, and npos + 1 wraps to 0, so the whole result is
    // kept; "/usr/bin/app" gives "app".
    return path.substr(path.rfind('/') + 1);
}

} // namespace

UserDefaults::UserDefaults(std::shared_ptr<UserDefaultsStore> store) : store_(std::move(store)) {}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    auto& slot = standardSlot();
    std::lock_guard lock(slot.mutex);
    // The test runs under the lock, so two first callers build only one instance.
    if (!slot.defaults)
        slot.defaults = std::make_shared<UserDefaults>(
            std::make_shared<JsonFileUserDefaultsStore>(standardSettingsPath()));
    return slot.defaults;
}

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> defaults) {
    auto& slot = standardSlot();
    std::lock_guard lock(slot.mutex);
    slot.defaults = std::move(defaults);
}

std::string UserDefaults::standardSettingsPath() {
    // XDG: a relative XDG_CONFIG_HOME is invalid and ignored.
    std::string directory;
    // An absolute value such as "/etc/xdg" is used as it is.
    if (auto configHome = ProcessInfo::processInfo().environment("XDG_CONFIG_HOME");
        configHome && !configHome->empty() && configHome->front() == '/') {
        directory = *configHome;
    } else {
        directory = homeDirectory() + "/.config";
    }
    // The argument to value_or is evaluated first, so /proc/self/exe is read even when an
    // identifier exists.
    std::string name = Bundle::main()->identifier().value_or(executableName());
    // Keeps the name a single path component: an identifier "a/b" becomes "a_b.json".
    for (char& c : name)
        if (c == '/') c = '_';
    if (name.empty() || name == "." || name == "..") name = "settings";
    return directory + "/" + name + ".json";
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
    std::lock_guard lock(mutex_);
    // Dictionary::set replaces an existing key in place, so a later registration of the same key
    // wins.
    for (const auto& [key, value] : defaults) registration_.set(key, value);
}

Value UserDefaults::objectForKey(const std::string& key) const {
    // The snapshot is shared, not copied: a read costs one lookup and the value's own copy
    // (arrays and dictionaries inside share their contents too).
    auto domain = store_->load();
    // The application domain wins and is read without mutex_; the lock is taken only for the
    // registration fallback, whose get() yields null when that domain lacks the key too.
    if (const Value* value = domain->find(key)) return *value;
    std::lock_guard lock(mutex_);
    return registration_.get(key);
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    return objectForKey(key).stringValue();
}

std::optional<bool> UserDefaults::boolForKey(const std::string& key) const {
    return objectForKey(key).boolValue();
}

std::optional<std::int64_t> UserDefaults::integerForKey(const std::string& key) const {
    return objectForKey(key).intValue();
}

std::optional<double> UserDefaults::doubleForKey(const std::string& key) const {
    return objectForKey(key).doubleValue();
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(const std::string& key) const {
    Value value = objectForKey(key);
    // Copies the dictionary out of the shared storage; any other kind, null included, gives
    // nullopt.
    if (auto* dictionary = value.dictionaryValue()) return *dictionary;
    return std::nullopt;
}

std::optional<Array> UserDefaults::arrayForKey(const std::string& key) const {
    Value value = objectForKey(key);
    if (auto* array = value.arrayValue()) return *array;
    return std::nullopt;
}

std::optional<Url> UserDefaults::urlForKey(const std::string& key) const {
    return objectForKey(key).urlValue();
}

bool UserDefaults::set(const std::string& key, const Value& value) {
    // set(key, nullptr) therefore returns whatever removal returns.
    if (value.isNull()) return removeObjectForKey(key);
    if (!isStorableSetting(value)) return false;
    // The common case of a periodic writer: the value is already there. Found out on the
    // snapshot, before any copy of the domain, file lock or system call.
    if (const Value* current = store_->load()->find(key); current && *current == value) return true;
    return store_->update([&](Dictionary& domain) { domain.set(key, value); });
}

bool UserDefaults::removeObjectForKey(const std::string& key) {
    // Removing a key the snapshot lacks succeeds without calling update.
    if (!store_->load()->contains(key)) return true;
    return store_->update([&](Dictionary& domain) { domain.erase(key); });
}

bool UserDefaults::synchronize() {
    // The result of the store's synchronize is not reported; this returns true in every case.
    store_->synchronize();
    return true;
}

} // namespace platform

#pragma once
// User settings. Two domains are searched in order: the application domain (persisted by a
// UserDefaultsStore) and the registration domain (registerDefaults(); in memory only, lowest
// precedence). Typed getters never coerce across kinds: a Boolean stored as text is no Boolean,
// an integer stored as text is no integer. doubleForKey reads integers and reals (both numbers).
// Values that can be stored: Booleans, integers, finite reals, text, URLs, and arrays and
// dictionaries of those. Thread-safe; any thread.
#include "platform/foundation/UserDefaultsStore.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class UserDefaults {
public:
    explicit UserDefaults(std::shared_ptr<UserDefaultsStore> store);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The process's settings: a JsonFileUserDefaultsStore at standardSettingsPath(), made at
    // first use, unless setStandard() installed another.
    static std::shared_ptr<UserDefaults> standard();
    // Replaces what standard() returns (tests install an in-memory store this way, before the
    // code under test runs). Earlier instances stay valid for whoever holds them. Null makes the
    // next standard() call build the file-backed default again.
    static void setStandard(std::shared_ptr<UserDefaults> defaults);
    // "$XDG_CONFIG_HOME/<main bundle identifier>.json", XDG_CONFIG_HOME defaulting to
    // "$HOME/.config"; without an identifier the executable's file name stands in.
    static std::string standardSettingsPath();

    // Merges into the registration domain (replacing equal keys).
    void registerDefaults(const Dictionary& defaults);

    // Null when neither domain has the key.
    Value objectForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<bool> boolForKey(const std::string& key) const;
    std::optional<std::int64_t> integerForKey(const std::string& key) const;
    std::optional<double> doubleForKey(const std::string& key) const;
    std::optional<Dictionary> dictionaryForKey(const std::string& key) const;
    std::optional<Array> arrayForKey(const std::string& key) const;
    std::optional<Url> urlForKey(const std::string& key) const;

    // Stores `value` in the application domain (a null value removes the key). False when the
    // value cannot be stored (an object, a non-finite real, anywhere inside it) or persisting
    // failed; nothing changes then. Setting the value already stored writes nothing. A change the
    // store keeps in memory until its lock is free counts as stored.
    bool set(const std::string& key, const Value& value);
    bool removeObjectForKey(const std::string& key);

    // Picks up changes another process made, and writes changes the store still keeps in memory
    // (waiting for its lock at most its time limit; the log names the keys it still cannot write).
    // Writes happen in set(); returns true.
    bool synchronize();

private:
    std::shared_ptr<UserDefaultsStore> store_;
    mutable std::mutex mutex_; // guards registration_
    Dictionary registration_;
};

} // namespace platform

#pragma once
// The platform's "any value": null, Boolean, integer, real, text, URL, array, dictionary or an
// object. Typed accessors never coerce across kinds (a Boolean stored as text is not a Boolean);
// integers and reals are both numbers, so doubleValue() reads either. Arrays and dictionaries are
// immutable once wrapped, so values copy cheaply. Any thread (no shared mutable state).
#include "platform/foundation/Object.h"
#include "platform/foundation/Url.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Value;
class Dictionary;
using Array = std::vector<Value>;

class Value {
public:
    enum class Kind { null, boolean, integer, real, string, url, array, dictionary, object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    Value(int i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(long i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(double d) : storage_(d) {}
    Value(const char* s) : storage_(std::make_shared<const std::string>(s)) {}
    Value(std::string s) : storage_(std::make_shared<const std::string>(std::move(s))) {}
    Value(std::string_view s) : storage_(std::make_shared<const std::string>(s)) {}
    // Shares an immutable text with whoever made it (large presenter notes travel this way without
    // a copy); null gives the null value.
    Value(std::shared_ptr<const std::string> s) {
        if (s) storage_ = std::move(s);
    }
    Value(Url u) : storage_(std::move(u)) {}
    Value(Array a);
    Value(Dictionary d);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> o) {
        if (o) storage_ = std::static_pointer_cast<Object>(std::move(o));
    }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }

    std::optional<bool> boolValue() const;
    std::optional<std::int64_t> intValue() const;  // integers only
    std::optional<double> doubleValue() const;     // integers and reals
    std::optional<std::string> stringValue() const;
    // The text itself, without a copy; null unless this is a text.
    const std::string* stringPointer() const;
    std::optional<Url> urlValue() const;
    const Array* arrayValue() const;
    const Dictionary* dictionaryValue() const;
    std::shared_ptr<Object> objectValue() const;
    template <class T>
    std::shared_ptr<T> objectAs() const {
        return std::dynamic_pointer_cast<T>(objectValue());
    }

    // A readable rendering: text as is, numbers in shortest form, arrays "(a, b)", dictionaries
    // "{key = value; ...}", objects by type name, null as "nil".
    std::string description() const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    // Texts are shared and immutable, like arrays and dictionaries, so copies cost no allocation.
    std::variant<std::monostate, bool, std::int64_t, double, std::shared_ptr<const std::string>, Url,
                 std::shared_ptr<const Array>,
                 std::shared_ptr<const Dictionary>, std::shared_ptr<Object>>
        storage_;
};

// Text keys to values; keeps the order in which keys were first inserted. Lookups and set()
// cost O(1) on average (a key index beside the ordered entries once there are more than a few);
// erase() costs O(n); equality O(n).
class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);

    void set(const std::string& key, Value value);  // replaces in place, else appends
    bool erase(const std::string& key);
    const Value* find(const std::string& key) const;
    Value get(const std::string& key) const;  // null when absent
    bool contains(const std::string& key) const { return find(key) != nullptr; }
    std::vector<std::string> keys() const;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    bool operator==(const Dictionary& other) const;  // same keys with equal values, any order
    bool operator!=(const Dictionary& other) const { return !(*this == other); }

private:
    // Below this size a scan is cheaper than hashing, and small dictionaries (most) stay small.
    static constexpr std::size_t indexThreshold = 16;
    std::size_t positionOf(const std::string& key) const; // size() when absent
    void rebuildIndex();

    std::vector<Entry> entries_;
    // Key to position in entries_; filled exactly while entries_.size() >= indexThreshold, so a
    // const lookup never builds anything (values are shared across threads).
    std::unordered_map<std::string, std::size_t> index_;
};

} // namespace platform

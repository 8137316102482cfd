/*
 * Implements typed reads, a text rendering and equality for Value, and an insertion-ordered
 * Dictionary. Each accessor tests one variant alternative with get_if and yields nullopt or null
 * for any other kind; the only widening is integer to double. Dictionary keeps its entries in a
 * vector. Once it holds indexThreshold entries, it also keeps a hash map from key to position.
 * set, erase and rebuildIndex keep that map exactly in step with the vector, so positionOf can
 * choose between scanning and hashing from the size alone.
 */
#include "platform/foundation/Value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

// The container is moved into a const shared block, so every later copy of the Value shares it
// instead of copying elements.
Value::Value(Array a) : storage_(std::make_shared<const Array>(std::move(a))) {}
Value::Value(Dictionary d) : storage_(std::make_shared<const Dictionary>(std::move(d))) {}

std::optional<bool> Value::boolValue() const {
    if (auto* b = std::get_if<bool>(&storage_)) return *b;
    return std::nullopt;
}

std::optional<std::int64_t> Value::intValue() const {
    if (auto* i = std::get_if<std::int64_t>(&storage_)) return *i;
    return std::nullopt;
}

std::optional<double> Value::doubleValue() const {
    if (auto* d = std::get_if<double>(&storage_)) return *d;
    // Integers above 2^53 lose precision here; 2^53 + 1 reads back as 2^53.
    if (auto* i = std::get_if<std::int64_t>(&storage_)) return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<std::string> Value::stringValue() const {
    if (const auto* s = stringPointer()) return *s;
    return std::nullopt;
}

const std::string* Value::stringPointer() const {
    if (auto* s = std::get_if<std::shared_ptr<const std::string>>(&storage_)) return s->get();
    return nullptr;
}

std::optional<Url> Value::urlValue() const {
    if (auto* u = std::get_if<Url>(&storage_)) return *u;
    return std::nullopt;
}

const Array* Value::arrayValue() const {
    if (auto* a = std::get_if<std::shared_ptr<const Array>>(&storage_)) return a->get();
    return nullptr;
}

const Dictionary* Value::dictionaryValue() const {
    if (auto* d = std::get_if<std::shared_ptr<const Dictionary>>(&storage_)) return d->get();
    return nullptr;
}

std::shared_ptr<Object> Value::objectValue() const {
    if (auto* o = std::get_if<std::shared_ptr<Object>>(&storage_)) return *o;
    return nullptr;
}

namespace {
// Tries precisions 1 to 17 and keeps the first that parses back to the same double. 0.1 stops at
// "0.1", while 1.0/3 needs 16 digits. At 17 digits every finite double round-trips, so the buffer
// always holds a valid result.
std::string formatReal(double d) {
    // NaN never compares equal to itself, so it and the infinities are named before the round-trip
    // loop.
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buffer[32];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, d);
        if (std::strtod(buffer, nullptr) == d) break;
    }
    return buffer;
}
} // namespace

std::string Value::description() const {
    switch (kind()) {
    case Kind::null: return "nil";
    // Booleans render as "1" and "0", not as words.
    case Kind::boolean: return *boolValue() ? "1" : "0";
    case Kind::integer: return std::to_string(*intValue());
    case Kind::real: return formatReal(std::get<double>(storage_));
    case Kind::string: return *stringPointer();
    case Kind::url: return std::get<Url>(storage_).absoluteString();
    case Kind::array: {
        std::string out = "(";
        bool first = true;
        for (const auto& v : *arrayValue()) {
            out += first ? "" : ", ";
            out += v.description();
            first = false;
        }
        return out + ")";
    }
    case Kind::dictionary: {
        std::string out = "{";
        // Every entry gets "; ", and the erase trims only the final space. {a, b} renders as "{a =
        // 1; b = 2;}", and an empty dictionary renders as "{}".
        for (const auto& [k, v] : *dictionaryValue()) out += k + " = " + v.description() + "; ";
        if (out.size() > 1) out.erase(out.size() - 1);
        return out + "}";
    }
    case Kind::object: {
        auto o = objectValue();
        // The object constructor stores only non-null pointers, so an object kind always has a
        // pointer to dereference.
        return "<" + typeName(*o) + ">";
    }
    }
    return {};
}

bool Value::operator==(const Value& other) const {
    // Integer 1 and real 1.0 differ in kind, so they are unequal even though doubleValue() reads
    // both as 1.
    if (kind() != other.kind()) return false;
    switch (kind()) {
    // The same shared contents are equal without a walk (unchanged writes compare this way).
    case Kind::string: return stringPointer() == other.stringPointer() || *stringPointer() == *other.stringPointer();
    case Kind::array: return arrayValue() == other.arrayValue() || *arrayValue() == *other.arrayValue();
    case Kind::dictionary:
        return dictionaryValue() == other.dictionaryValue() || *dictionaryValue() == *other.dictionaryValue();
    // Variant comparison here means objects are equal only when they are the same instance, and a
    // NaN real never equals itself.
    default: return storage_ == other.storage_;
    }
}

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    // For a repeated key, the later value wins and the key keeps its first position.
    for (const auto& [k, v] : entries) set(k, v);
}

std::size_t Dictionary::positionOf(const std::string& key) const {
    // The size alone picks the path; this holds because index_ is filled exactly while the size is
    // at least indexThreshold.
    if (entries_.size() >= indexThreshold) {
        auto it = index_.find(key);
        return it == index_.end() ? entries_.size() : it->second;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == key) return i;
    return entries_.size();
}

void Dictionary::rebuildIndex() {
    index_.clear();
    if (entries_.size() < indexThreshold) return;
    index_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
}

void Dictionary::set(const std::string& key, Value value) {
    // Replacing in place leaves positions unchanged, so the index needs no update.
    if (std::size_t position = positionOf(key); position < entries_.size()) {
        entries_[position].second = std::move(value);
        return;
    }
    entries_.emplace_back(key, std::move(value));
    // The 16th entry triggers rebuildIndex over all 16 keys; from the 17th on, only the new key is
    // added.
    if (entries_.size() > indexThreshold)
        index_.emplace(key, entries_.size() - 1);
    else if (entries_.size() == indexThreshold)
        rebuildIndex();
}

bool Dictionary::erase(const std::string& key) {
    std::size_t position = positionOf(key);
    if (position == entries_.size()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    // Dropping from 16 to 15 entries clears the whole index and returns to scanning.
    if (entries_.size() < indexThreshold) {
        index_.clear();
        return true;
    }
    index_.erase(key);
    // Every entry after the removed one moved down by one, so their positions are rewritten; this
    // is the O(n) part.
    for (std::size_t i = position; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    return true;
}

const Value* Dictionary::find(const std::string& key) const {
    std::size_t position = positionOf(key);
    // The pointer is into entries_, so any later appending set() or any erase() can invalidate it.
    return position < entries_.size() ? &entries_[position].second : nullptr;
}

Value Dictionary::get(const std::string& key) const {
    auto* v = find(key);
    return v ? *v : Value();
}

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_) out.push_back(entry.first);
    return out;
}

bool Dictionary::operator==(const Dictionary& other) const {
    // Keys are unique, so equal sizes plus every key of this one being found with an equal value
    // is enough; order is ignored.
    if (size() != other.size()) return false;
    for (const auto& [k, v] : entries_) {
        auto* o = other.find(k);
        if (!o || *o != v) return false;
    }
    return true;
}

} // namespace platform

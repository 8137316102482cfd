#pragma once
// The identity of a watched presentation application: its bundle identifier. Equal and hashed
// by identifier, so it can key hashed collections.
#include <functional>
#include <string>

namespace velmora {

struct PresentationSourceMetadata {
    explicit PresentationSourceMetadata(std::string identifierText) : identifier(std::move(identifierText)) {}

    std::string identifier;

    bool operator==(const PresentationSourceMetadata& other) const { return identifier == other.identifier; }
};

} // namespace velmora

template <>
struct std::hash<velmora::PresentationSourceMetadata> {
    std::size_t operator()(const velmora::PresentationSourceMetadata& metadata) const noexcept {
        return std::hash<std::string>{}(metadata.identifier);
    }
};

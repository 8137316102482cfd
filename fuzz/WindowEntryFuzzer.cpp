// Fuzzes window-list entries into application windows. The input is JSON standing for what the
// window server hands out: an entry dictionary or a list of them, numbers integral or real.
// Whatever an entry holds, a window comes only from an entry of the asked-for process, and it
// carries exactly the entry's name, layer, number and bounds; its bounds read back from their
// dictionary form.
#include "framework/display/window/ApplicationWindow.h"
#include "framework/display/window/ApplicationWindowFactory.h"
#include "framework/display/window/WindowInfoKeys.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Rect.h"
#include "fuzz/FuzzInvariant.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::int32_t ownPid = 4242;

using velmora::fuzzing::require;

platform::Value toValue(const nlohmann::json& json, int depth) {
    if (depth > 32) return platform::Value();
    switch (json.type()) {
    case nlohmann::json::value_t::boolean: return platform::Value(json.get<bool>());
    case nlohmann::json::value_t::number_integer: return platform::Value(json.get<std::int64_t>());
    // Beyond the integer range a number reads as a real, as a property list would give it.
    case nlohmann::json::value_t::number_unsigned: return platform::Value(json.get<double>());
    case nlohmann::json::value_t::number_float: return platform::Value(json.get<double>());
    case nlohmann::json::value_t::string: return platform::Value(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        platform::Array array;
        for (const auto& element : json) array.push_back(toValue(element, depth + 1));
        return platform::Value(std::move(array));
    }
    case nlohmann::json::value_t::object: {
        platform::Dictionary dictionary;
        for (const auto& [key, element] : json.items()) dictionary.set(key, toValue(element, depth + 1));
        return platform::Value(std::move(dictionary));
    }
    default: return platform::Value();
    }
}

bool finite(const platform::Rect& rect) {
    return std::isfinite(rect.minX()) && std::isfinite(rect.minY()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

void checkEntry(const platform::Dictionary& entry) {
    static const velmora::ApplicationWindowFactory factory(ownPid);
    auto window = factory.applicationWindow(entry);
    auto anyOwner = velmora::ApplicationWindow::make(entry);
    if (!window) {
        const auto* owner = entry.find(velmora::WindowInfoKeys::ownerPID);
        const bool ours = owner && velmora::exactInt32(*owner) == std::optional<std::int32_t>(ownPid);
        require(!ours || !anyOwner, "an entry of our process that makes a window is accepted");
        return;
    }
    require(anyOwner != nullptr, "the factory accepts only what makes a window");
    require(velmora::exactInt32(entry.get(velmora::WindowInfoKeys::ownerPID)) == std::optional<std::int32_t>(ownPid),
            "only the asked-for process");
    require(entry.get(velmora::WindowInfoKeys::name).stringValue() == std::optional<std::string>(window->name()),
            "the name is the entry's");
    require(velmora::exactInt64(entry.get(velmora::WindowInfoKeys::layer)) == std::optional<std::int64_t>(window->layer()),
            "the layer is the entry's");
    require(velmora::exactInt64(entry.get(velmora::WindowInfoKeys::number)) ==
                std::optional<std::int64_t>(window->number()),
            "the number is the entry's");
    const auto bounds = platform::Rect::makeFromDictionary(entry.get(velmora::WindowInfoKeys::bounds));
    require(bounds.has_value(), "the bounds come from the entry");
    if (!finite(*bounds)) return;
    require(*bounds == window->bounds(), "the bounds are the entry's");
    require(platform::Rect::makeFromDictionary(window->bounds().dictionaryRepresentation()) ==
                std::optional<platform::Rect>(window->bounds()),
            "bounds read back from their dictionary form");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    const auto value = toValue(json, 0);
    if (const auto* entry = value.dictionaryValue()) checkEntry(*entry);
    if (const auto* entries = value.arrayValue()) {
        for (const auto& element : *entries)
            if (const auto* entry = element.dictionaryValue()) checkEntry(*entry);
    }
    return 0;
}

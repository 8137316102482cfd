#pragma once
// A named image filter with image inputs set by key, as the platform's filter registry offers
// them. Known: "CIDifferenceBlendMode", the per-channel absolute difference of the input image
// and the background image (alpha: the union of both coverages). One thread at a time.
#include "platform/graphics/FilterImage.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kInputImageKey = "inputImage";
inline constexpr const char* kInputBackgroundImageKey = "inputBackgroundImage";
inline constexpr const char* kOutputImageKey = "outputImage";

class Filter {
public:
    // None for a name the registry does not know.
    static std::shared_ptr<Filter> withName(std::string_view name);

    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    const std::string& name() const { return name_; }

    // Clears every input.
    void setDefaults();
    // False (and nothing set) for a key the filter does not take; an empty value clears the input.
    bool setValue(std::optional<FilterImage> image, std::string_view key);
    // An input by its key, or the output under kOutputImageKey; none when unset or unknown.
    std::optional<FilterImage> valueForKey(std::string_view key) const;
    // None until both inputs are set.
    std::optional<FilterImage> outputImage() const;

private:
    explicit Filter(std::string name) : name_(std::move(name)) {}

    std::string name_;
    std::optional<FilterImage> image_;
    std::optional<FilterImage> background_;
};

} // namespace platform

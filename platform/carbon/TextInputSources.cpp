/*
 * Keeps the current ASCII-capable layout in a function-local static guarded by a mutex; the getter
 * returns it under the lock, and the setter replaces it. restoreDefault installs a fresh U.S.
 * layout. A null source is stored as given and returned as "no layout".
 */
#include "platform/carbon/TextInputSources.h"

#include <mutex>

namespace platform {

namespace {

struct CurrentLayout {
    std::mutex mutex;
    std::shared_ptr<InputSource> source = InputSource::usKeyboardLayout();
};

// Created on first use, which C++ makes thread-safe, starting with the U.S. layout.
CurrentLayout& current() {
    static CurrentLayout layout;
    return layout;
}

constexpr std::uint32_t ansiKeyboardType = 40;

} // namespace

std::shared_ptr<InputSource> TextInputSources::currentAsciiCapableKeyboardLayout() {
    CurrentLayout& layout = current();
    std::lock_guard lock(layout.mutex);
    return layout.source;
}

// Fixed, whatever layout is current.
std::uint32_t TextInputSources::keyboardType() { return ansiKeyboardType; }

void TextInputSources::setCurrentAsciiCapableKeyboardLayout(std::shared_ptr<InputSource> source) {
    CurrentLayout& layout = current();
    std::lock_guard lock(layout.mutex);
    layout.source = std::move(source);
}

void TextInputSources::restoreDefault() {
    setCurrentAsciiCapableKeyboardLayout(InputSource::usKeyboardLayout());
}

} // namespace platform

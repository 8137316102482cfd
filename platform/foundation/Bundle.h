#pragma once
// A bundle: a directory holding code and its resources, laid out as on macOS.
//   application  X.app/Contents/{Info.plist, MacOS/<executable>, Resources/}
//   framework    X.framework/{Info.plist, <library>, Resources/}
//   plain        any other directory: no Info.plist, resources in the directory itself
// The Info.plist is read once, when the bundle is made; a missing or malformed one gives an empty
// info dictionary. Immutable after construction; any thread.
#include "platform/foundation/Object.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Bundle : public Object {
public:
    enum class Kind { application, framework, plain };

    // The bundle of the running executable (/proc/self/exe): X.app when the executable lies in
    // X.app/Contents/MacOS/, else the plain bundle of the executable's directory. Made once.
    static std::shared_ptr<Bundle> main();
    // The bundle of the executable or library that holds `address` (dladdr): a library inside
    // X.framework/ gives that framework. Null when the address belongs to no loaded object. The
    // same directory always gives the same Bundle object.
    static std::shared_ptr<Bundle> containingAddress(const void* address);
    // The bundle at `path` (made absolute); null when it is not a directory. Its kind follows
    // the name: "*.app" is an application, "*.framework" a framework, anything else plain.
    static std::shared_ptr<Bundle> withPath(std::string_view path);

    // Prefer withPath(); `path` must be an absolute directory path.
    Bundle(std::string path, Kind kind);

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; } // absolute, no trailing "/"
    Url url() const;                                  // file URL of the directory
    std::string resourcePath() const;
    // CFBundleIdentifier of the info dictionary, when it is non-empty text.
    std::optional<std::string> identifier() const;
    const Dictionary& infoDictionary() const { return info_; }
    // The info dictionary's value for `key`; null when absent.
    Value objectForInfoDictionaryKey(const std::string& key) const;
    // The file URL of resource "<name>.<extension>" (or "<name>" when `extension` is empty, so
    // the name may carry its extension), when it exists in the resource directory.
    std::optional<Url> urlForResource(std::string_view name, std::string_view extension = {}) const;
    // The executable: Contents/MacOS/<CFBundleExecutable> of an application, <CFBundleExecutable>
    // of a framework; none when the info dictionary names none or the file does not exist.
    std::optional<std::string> executablePath() const;

private:
    std::string path_;
    Kind kind_;
    Dictionary info_;
};

} // namespace platform

#include "platform/foundation/Bundle.h"

#include "platform/foundation/PropertyList.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace platform {

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string parentOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<std::string> realPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return std::nullopt;
    return std::string(buffer);
}

std::optional<std::string> executablePathOfProcess() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(length));
}

// The bundle directory and kind for a file of code: X.app for X.app/Contents/MacOS/<file>,
// X.framework for X.framework/<file>, else the file's directory.
std::pair<std::string, Bundle::Kind> bundleOfCodeFile(const std::string& file) {
    std::string directory = parentOf(file);
    if (nameOf(directory) == "MacOS") {
        std::string contents = parentOf(directory);
        std::string application = parentOf(contents);
        if (nameOf(contents) == "Contents" && endsWith(application, ".app"))
            return {application, Bundle::Kind::application};
    }
    if (endsWith(directory, ".framework")) return {directory, Bundle::Kind::framework};
    return {directory, Bundle::Kind::plain};
}

Bundle::Kind kindForName(const std::string& path) {
    if (endsWith(path, ".app")) return Bundle::Kind::application;
    if (endsWith(path, ".framework")) return Bundle::Kind::framework;
    return Bundle::Kind::plain;
}

// One Bundle object per directory, kept for the life of the process.
std::shared_ptr<Bundle> bundleFor(const std::string& path, Bundle::Kind kind) {
    static auto* mutex = new std::mutex;
    static auto* bundles = new std::map<std::string, std::shared_ptr<Bundle>>;
    std::lock_guard lock(*mutex);
    auto& bundle = (*bundles)[path];
    if (!bundle) bundle = std::make_shared<Bundle>(path, kind);
    return bundle;
}

} // namespace

Bundle::Bundle(std::string path, Kind kind) : path_(std::move(path)), kind_(kind) {
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
    std::string infoPath;
    if (kind_ == Kind::application) infoPath = path_ + "/Contents/Info.plist";
    if (kind_ == Kind::framework) infoPath = path_ + "/Info.plist";
    if (!infoPath.empty()) {
        if (auto info = PropertyList::read(infoPath); info && info->dictionaryValue())
            info_ = *info->dictionaryValue();
    }
}

std::shared_ptr<Bundle> Bundle::main() {
    static auto* bundle = new std::shared_ptr<Bundle>([] {
        auto executable = executablePathOfProcess().value_or("/");
        auto [path, kind] = bundleOfCodeFile(executable);
        return bundleFor(path, kind);
    }());
    return *bundle;
}

std::shared_ptr<Bundle> Bundle::containingAddress(const void* address) {
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname) return nullptr;
    auto executable = executablePathOfProcess();
    std::optional<std::string> file;
    // The main program may be named as it was started (relative, or the current directory has
    // changed since): compare it with /proc/self/exe by identity instead of trusting the name.
    struct stat codeInfo {
    }, executableInfo{};
    bool named = info.dli_fname[0] != '\0' && ::stat(info.dli_fname, &codeInfo) == 0;
    if (!named || (executable && ::stat(executable->c_str(), &executableInfo) == 0 &&
                   codeInfo.st_dev == executableInfo.st_dev && codeInfo.st_ino == executableInfo.st_ino)) {
        file = executable;
    } else {
        file = realPath(info.dli_fname);
    }
    if (!file) return nullptr;
    auto [path, kind] = bundleOfCodeFile(*file);
    return bundleFor(path, kind);
}

std::shared_ptr<Bundle> Bundle::withPath(std::string_view path) {
    std::string absolute(path);
    if (absolute.empty()) return nullptr;
    if (absolute.front() != '/') {
        char buffer[PATH_MAX];
        if (!::getcwd(buffer, sizeof buffer)) return nullptr;
        absolute = std::string(buffer) + "/" + absolute;
    }
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    if (!isDirectory(absolute)) return nullptr;
    return bundleFor(absolute, kindForName(absolute));
}

Url Bundle::url() const {
    return Url::fileUrl(path_, true);
}

std::string Bundle::resourcePath() const {
    switch (kind_) {
    case Kind::application: return path_ + "/Contents/Resources";
    case Kind::framework: return path_ + "/Resources";
    case Kind::plain: return path_;
    }
    return path_;
}

std::optional<std::string> Bundle::identifier() const {
    auto identifier = info_.get("CFBundleIdentifier").stringValue();
    if (!identifier || identifier->empty()) return std::nullopt;
    return identifier;
}

Value Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    return info_.get(key);
}

std::optional<Url> Bundle::urlForResource(std::string_view name, std::string_view extension) const {
    std::string file(name);
    if (!extension.empty()) file += (extension.front() == '.' ? "" : ".") + std::string(extension);
    // A resource name names a file in the resource directory, nothing outside it.
    if (file.empty() || file == "." || file == ".." || file.find("/..") != std::string::npos ||
        file.rfind("../", 0) == 0)
        return std::nullopt;
    std::string path = resourcePath() + "/" + file;
    if (!exists(path)) return std::nullopt;
    return Url::fileUrl(path, isDirectory(path));
}

std::optional<std::string> Bundle::executablePath() const {
    auto name = info_.get("CFBundleExecutable").stringValue();
    if (!name || name->empty() || name->find('/') != std::string::npos) return std::nullopt;
    std::string path;
    if (kind_ == Kind::application)
        path = path_ + "/Contents/MacOS/" + *name;
    else if (kind_ == Kind::framework)
        path = path_ + "/" + *name;
    else
        return std::nullopt;
    if (!exists(path)) return std::nullopt;
    return path;
}

} // namespace platform

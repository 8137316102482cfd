/*
 * A Url keeps its text and the UriReference pieces split from it in one shared, unchanging Parts,
 * and the accessors read those pieces. deletingLastPathComponent and appendingPathComponent copy
 * the pieces, change the path, join them and build a new Url from the result. parse validates with
 * liburiparser first, because the private constructor expects a valid reference. The base-taking
 * parse resolves through liburiparser and validates the resolved text again.
 */
#include "platform/foundation/Url.h"

#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/UriReference.h"

#include <uriparser/Uri.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

namespace platform {

struct Url::Parts {
    std::string text;
    UriReference reference;
};

Url::Url(std::string text) {
    auto parts = std::make_shared<Parts>();
    // The text is split before it is moved into Parts.
    parts->reference = UriReference::split(text);
    parts->text = std::move(text);
    parts_ = std::move(parts);
}

std::optional<Url> Url::parse(std::string_view text) {
    if (!UriReference::isValid(text)) return std::nullopt;
    return Url(std::string(text));
}

namespace {

// RFC 3986 section 5 resolution of `text` against `base`; none when base is not absolute.
std::optional<std::string> resolve(std::string_view text, const std::string& base) {
    UriUriA relative, absoluteBase, resolved;
    const char* errorPos = nullptr;
    if (uriParseSingleUriExA(&relative, text.data(), text.data() + text.size(), &errorPos) != URI_SUCCESS)
        return std::nullopt;
    if (uriParseSingleUriExA(&absoluteBase, base.data(), base.data() + base.size(), &errorPos) !=
        URI_SUCCESS) {
        uriFreeUriMembersA(&relative);
        return std::nullopt;
    }
    std::optional<std::string> result;
    // Strict resolution per RFC 3986 section 5. Each uriparser structure is freed once it has been
    // filled: relative alone when the base fails to parse, resolved only after a successful
    // resolution.
    if (uriAddBaseUriExA(&resolved, &relative, &absoluteBase, URI_RESOLVE_STRICTLY) == URI_SUCCESS) {
        int required = 0;
        if (uriToStringCharsRequiredA(&resolved, &required) == URI_SUCCESS) {
            // The count excludes the terminating NUL, hence the extra character both in the buffer
            // and in the size passed.
            std::vector<char> buffer(static_cast<std::size_t>(required) + 1);
            if (uriToStringA(buffer.data(), &resolved, required + 1, nullptr) == URI_SUCCESS)
                result = buffer.data();
        }
        uriFreeUriMembersA(&resolved);
    }
    uriFreeUriMembersA(&relative);
    uriFreeUriMembersA(&absoluteBase);
    return result;
}

} // namespace

std::optional<Url> Url::parse(std::string_view text, const Url& base) {
    if (!UriReference::isValid(text)) return std::nullopt;
    auto resolved = resolve(text, base.absoluteString());
    // Checking the resolved text keeps the constructor's precondition that its text is a valid
    // reference.
    if (!resolved || !UriReference::isValid(*resolved)) return std::nullopt;
    return Url(std::move(*resolved));
}

Url Url::fileUrl(std::string_view path, bool isDirectory) {
    std::string absolute(path);
    if (absolute.empty() || absolute.front() != '/') {
        std::vector<char> cwd(PATH_MAX);
        // When getcwd fails, the directory is "/", so "a.txt" becomes "/a.txt".
        std::string directory = getcwd(cwd.data(), cwd.size()) ? cwd.data() : "/";
        if (directory.back() != '/') directory += '/';
        absolute = directory + absolute;
    }
    if (isDirectory && absolute.back() != '/') absolute += '/';
    return Url("file://" + percent::encode(absolute, percent::Place::path));
}

const std::string& Url::absoluteString() const {
    return parts_->text;
}

std::string Url::scheme() const {
    std::string out = parts_->reference.scheme.value_or("");
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::optional<std::string> Url::host() const {
    const auto& reference = parts_->reference;
    if (!reference.hasAuthority || reference.host.empty()) return std::nullopt;
    return reference.host;
}

std::optional<int> Url::port() const {
    return parts_->reference.port;
}

std::string Url::path() const {
    std::string out = percent::decode(parts_->reference.path);
    // "/a/b/" gives "/a/b", while "/" stays as it is.
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string Url::percentEncodedPath() const {
    return parts_->reference.path;
}
std::optional<std::string> Url::query() const {
    return parts_->reference.query;
}
std::optional<std::string> Url::fragment() const {
    return parts_->reference.fragment;
}
bool Url::isFileUrl() const {
    return scheme() == "file";
}

std::string Url::lastPathComponent() const {
    std::string decoded = path();
    // The root keeps "/"; "/a/b.txt" gives "b.txt", and a path without "/" comes back whole.
    if (decoded == "/") return decoded;
    auto slash = decoded.rfind('/');
    return slash == std::string::npos ? decoded : decoded.substr(slash + 1);
}

Url Url::deletingLastPathComponent() const {
    UriReference reference = parts_->reference;
    std::string& p = reference.path;
    if (p.empty() || p == "/") return *this;
    if (p.back() == '/') p.pop_back();
    auto slash = p.rfind('/');
    // "/a/b/" loses its trailing "/" and becomes "/a/". "b", with no "/", becomes "./", so the
    // result still names the same directory as a relative reference.
    p = slash == std::string::npos ? "./" : p.substr(0, slash + 1);
    return Url(reference.join());
}

Url Url::appendingPathComponent(std::string_view component) const {
    UriReference reference = parts_->reference;
    std::string encoded = percent::encode(component, percent::Place::path);
    std::string& p = reference.path;
    if (p.empty()) {
        p = reference.hasAuthority ? "/" : "";
    } else if (p.back() != '/') {
        p += '/';
    }
    // Leading "/" in the component is dropped after a path ending in "/": "/a/" plus "/b" gives
    // "/a/b".
    if (!p.empty()) encoded.erase(0, std::min(encoded.size(), encoded.find_first_not_of('/'))); // no "//"
    p += encoded;
    return Url(reference.join());
}

} // namespace platform

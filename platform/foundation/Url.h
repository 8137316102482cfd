#pragma once
// A parsed URL reference, as the platform's URL(string:) parser sees it (RFC 3986, through
// liburiparser). Immutable; equality is by absolute text. Any thread.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Url {
public:
    // None when the text is not a URI reference (blanks, bad percent escapes, bad characters).
    static std::optional<Url> parse(std::string_view text);
    // Resolves a reference against a base URL.
    static std::optional<Url> parse(std::string_view text, const Url& base);
    // A file URL for a path (a relative path is taken from the current directory); percent-encodes
    // what the path needs. isDirectory makes it end in "/".
    static Url fileUrl(std::string_view path, bool isDirectory = false);

    const std::string& absoluteString() const;
    std::string scheme() const;              // lower-case; empty for relative references
    std::optional<std::string> host() const; // none when there is no authority or no host in it
    std::optional<int> port() const;
    std::string path() const; // percent-decoded, a trailing "/" removed (not of "/")
    std::string percentEncodedPath() const;
    std::optional<std::string> query() const;    // percent-encoded, without "?"
    std::optional<std::string> fragment() const; // percent-encoded, without "#"
    bool isFileUrl() const;
    std::string lastPathComponent() const; // of path(); "/" for the root
    // The URL with its last path segment removed (the path then ends in "/"); query and fragment
    // are kept. A URL whose path is empty or "/" comes back unchanged.
    Url deletingLastPathComponent() const;
    // `component` is plain text (percent-encoded here; a "/" in it separates segments).
    Url appendingPathComponent(std::string_view component) const;

    bool operator==(const Url& other) const { return absoluteString() == other.absoluteString(); }
    bool operator!=(const Url& other) const { return !(*this == other); }

private:
    struct Parts;
    // `text` must already be a valid URI reference.
    explicit Url(std::string text);
    std::shared_ptr<const Parts> parts_; // shared: copies are cheap, the value never changes
};

} // namespace platform

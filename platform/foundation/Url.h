#pragma once
// A parsed URL reference, as the platform's URL(string:) parser sees it (RFC 3986, through
// liburiparser). Immutable; equality is by absolute text. Any thread.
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
    // A file URL for an absolute path (percent-encodes what the path needs).
    static Url fileUrl(std::string_view path, bool isDirectory = false);

    const std::string& absoluteString() const { return text_; }
    std::string scheme() const;                // lower-case; empty for relative references
    std::optional<std::string> host() const;   // none when there is no authority
    std::optional<int> port() const;
    std::string path() const;                  // percent-decoded
    std::string percentEncodedPath() const;
    std::optional<std::string> query() const;  // percent-encoded, without "?"
    std::optional<std::string> fragment() const;
    bool isFileUrl() const;
    std::string lastPathComponent() const;
    Url deletingLastPathComponent() const;
    Url appendingPathComponent(std::string_view component) const;

    bool operator==(const Url& other) const { return text_ == other.text_; }

private:
    explicit Url(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

} // namespace platform

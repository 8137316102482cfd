#pragma once
// Reads what the web engine needs from a page's HTML: its title, its inline scripts in document
// order, and the src of its first iframes in document order (maximumIframeSources of them: what a
// page lists past them is passed over, so a scan's result stays small however many frames a page
// names; a src longer than maximumIframeSourceLength is passed over too, so reading and tracing
// the sources kept stays cheap however long the page makes them). Not a DOM: it skips comments, and the raw text of <script>, <style>, <textarea>,
// <title> and <iframe> elements, so markup inside them makes no elements. Scripts with a src
// attribute are not fetched (the pages served here inline theirs); scripts whose type is not
// JavaScript are skipped. Any input is accepted; an unterminated element runs to the end of the
// text. Any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScannedPage {
    std::string title;                    // entities decoded, blanks collapsed and trimmed
    std::vector<std::string> scripts;     // inline script texts
    std::vector<std::string> iframeSources;  // src attribute values, entities decoded, unresolved
};

class PageScanner {
public:
    // No page makes more frames than this in all, so no more of its frames' sources are kept.
    static constexpr std::size_t maximumIframeSources = 100;
    // Longer than any request line a web server takes (8 KiB is the common limit).
    static constexpr std::size_t maximumIframeSourceLength = 8 * 1024;

    static ScannedPage scan(std::string_view html);
    // Decodes the character references a page's text and attributes commonly hold (&amp; &lt;
    // &gt; &quot; &apos; &nbsp; &#N; &#xN;); anything else is kept as written.
    static std::string decodeEntities(std::string_view text);
};

} // namespace platform

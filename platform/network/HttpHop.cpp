/*
 * Performs one HTTP or HTTPS request with libcurl, without following redirects, and keeps it from
 * looking up names or reaching this computer on its own. load() looks the host up through
 * NameLookups, or takes an answer already in the context, and refuses own addresses when the
 * context forbids them. It then hands the checked addresses to libcurl as preset resolutions,
 * while callbacks refuse any lookup or socket that slips past. A Transfer shared with the
 * callbacks collects the headers, the body and the reason a transfer was cut off.
 */
#include "platform/network/HttpHop.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/network/ByteBudget.h"
#include "platform/network/ThisComputer.h"
#include "platform/network/UrlErrorCode.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Only space, tab, CR and LF are trimmed; text made only of these gives the empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string mimeTypeOf(const std::string& contentType) {
    // Drops parameters and letter case: "Text/HTML; charset=utf-8" gives "text/html".
    return asciiLowercase(trimmed(contentType.substr(0, contentType.find(';'))));
}

// Codes not listed here fall to unknown. load() checks the refusals it recorded before using this
// mapping.
std::int64_t urlErrorFor(CURLcode code) {
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK: return UrlErrorCode::cancelled;
    case CURLE_UNSUPPORTED_PROTOCOL: return UrlErrorCode::unsupportedUrl;
    case CURLE_URL_MALFORMAT: return UrlErrorCode::badUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return UrlErrorCode::cannotFindHost;
    case CURLE_COULDNT_CONNECT: return UrlErrorCode::cannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT: return UrlErrorCode::timedOut;
    case CURLE_TOO_MANY_REDIRECTS: return UrlErrorCode::httpTooManyRedirects;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return UrlErrorCode::secureConnectionFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY: return UrlErrorCode::badServerResponse;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return UrlErrorCode::networkConnectionLost;
    default: return UrlErrorCode::unknown;
    }
}

// One Transfer is shared with every callback of a single transfer. Its three flags record which of
// our refusals broke the transfer off, since libcurl reports each of them only as a generic error.
struct Transfer {
    ByteBudget* budget = nullptr;
    std::size_t maximumBytes = 0;
    bool hostIsAddress = false;  // libcurl reads such a host without a lookup
    HttpUrlResponse response;
    std::string body;
    bool tooLarge = false;
    bool refusedThisComputer = false;
    bool refusedLookup = false;
};

// Every connection of a transfer that may not reach this computer, whatever the redirects and
// whatever the names resolve to, is checked here, before it is made.
curl_socket_t openSocketElsewhere(void* user, curlsocktype, curl_sockaddr* address) {
    auto* transfer = static_cast<Transfer*>(user);
    // Returning CURL_SOCKET_BAD makes libcurl fail this connection attempt. The flag lets load()
    // report the refusal instead of a plain connect failure.
    if (ThisComputer::isOwn(&address->addr)) {
        transfer->refusedThisComputer = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Names are looked up by NameLookups and handed over (CURLOPT_RESOLVE); a lookup libcurl would
// start itself (a thread and sockets of its own, bounded by nothing) is refused.
int onResolverStart(void*, void*, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    // A literal address needs no lookup, so libcurl may go on. Any other name that reaches here
    // was not covered by the preset resolutions, and returning non-zero aborts it.
    if (transfer->hostIsAddress) return 0;
    transfer->refusedLookup = true;
    return 1;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The per-hop limit is checked first, without overflow, since body never grows past
    // maximumBytes. The shared budget is charged only when that check passes. Returning 0 makes
    // libcurl stop with a write error, which load() reports through tooLarge.
    if (bytes > transfer->maximumBytes - transfer->body.size() || (transfer->budget && !transfer->budget->take(bytes))) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    // Called once for each header line, status line included. The blank line that ends the headers
    // has no colon and is ignored.
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a 100 Continue) replaces what came before.
        transfer->response.headers.clear();
        const auto space = line.find(' ');
        // The status code is read after the first space: "HTTP/1.1 404 Not Found" gives 404. A
        // line without a space gives 0, which load() treats as no response.
        transfer->response.statusCode = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
        // A repeated field name keeps only its last value. Names that differ only in case stay as
        // separate keys.
        transfer->response.headers[trimmed(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
    }
    return size * count;
}

// The host and port of a URL as libcurl reads them (IPv4 in its usual form, IDN in ASCII), so that
// the addresses handed over are the ones it looks for.
struct CurlHost {
    std::string host;
    long port = 0;
};
std::optional<CurlHost> curlHostOf(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
    char* host = nullptr;
    char* port = nullptr;
    // CURLU_PUNYCODE yields an international name in ASCII, the form CURLOPT_RESOLVE entries are
    // matched against.
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, CURLU_PUNYCODE) != CURLUE_OK || !host) return std::nullopt;
    CurlHost found{host, 0};
    curl_free(host);
    // CURLU_DEFAULT_PORT fills in the scheme's port when the URL names none, so the resolve entry
    // always carries a port.
    if (curl_url_get(parsed.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK && port) {
        found.port = std::atol(port);
        curl_free(port);
    }
    // "example.com." becomes "example.com"; a lone "." is kept as it is.
    if (found.host.size() > 1 && found.host.back() == '.') found.host.pop_back();  // as libcurl keys it
    return found;
}

std::string addressText(const ThisComputer::Address& address) {
    char text[INET6_ADDRSTRLEN] = {};
    // An IPv4 address is stored mapped into IPv6: ten zero bytes, then two 0xff. It is written as
    // a dotted quad from its last four bytes; any other address is written as bracketed IPv6 text.
    const bool v4 = std::all_of(address.begin(), address.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
                    address[10] == 0xff && address[11] == 0xff;
    if (v4) {
        ::inet_ntop(AF_INET, address.data() + 12, text, sizeof text);
        return text;
    }
    ::inet_ntop(AF_INET6, address.data(), text, sizeof text);
    return "[" + std::string(text) + "]";
}

bool isOwnAddress(const ThisComputer::Address& address) {
    sockaddr_in6 socketAddress{};
    // Wrapping the 16 bytes in a sockaddr_in6 lets the same isOwn check serve the looked-up
    // addresses as well as libcurl's sockets.
    socketAddress.sin6_family = AF_INET6;
    std::copy(address.begin(), address.end(), socketAddress.sin6_addr.s6_addr);
    return ThisComputer::isOwn(reinterpret_cast<const sockaddr*>(&socketAddress));
}

UrlLoadResult refusedHere(const UrlRequest& hop, const std::string& host) {
    return UrlLoadResult::failure(UrlErrorCode::cannotConnectToHost, hop.url,
                                  "refused: " + host + " leads to this computer, and the load did not start there");
}

} // namespace

UrlLoadResult HttpHop::load(const UrlRequest& hop, HopContext& context) {
    static std::once_flag initialised;
    // curl_global_init must run before any handle is made and must not run concurrently. call_once
    // gives both guarantees across loader threads.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    const auto target = curlHostOf(hop.url->absoluteString());
    if (!target || target->host.empty()) return UrlLoadResult::failure(UrlErrorCode::badUrl, hop.url, "no host");
    Transfer transfer;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> resolved(nullptr, curl_slist_free_all);
    const auto& host = target->host;
    std::vector<ThisComputer::Address> addresses;
    // A bracketed IPv6 literal, or any form addressOf accepts, skips the lookup. Only the own-host
    // check here and the socket callback below stand before the connection.
    if (host.front() == '[' || ThisComputer::addressOf(host)) {
        transfer.hostIsAddress = true;
        if (!context.mayReachThisComputer && ThisComputer::isOwnHost(host)) return refusedHere(hop, host);
    } else {
        if (ThisComputer::isLoopbackHost(host)) {
            // Loopback names are answered here with both loopback addresses, without a lookup.
            addresses = {*ThisComputer::addressOf("127.0.0.1"), *ThisComputer::addressOf("::1")};
        } else {
            std::optional<NameLookups::Answer> answer;
            // An answer found earlier for this same host is used once and then cleared, so a later
            // hop never reuses it.
            if (context.found && context.found->first == host) {
                answer = std::move(context.found->second);
                context.found.reset();
            } else {
                // Under the ordinary share, a redirected hop starts a lookup only when a place is
                // free, instead of queueing in turn.
                const bool mustNotQueue = context.redirected && context.share == NameLookups::Share::ordinary;
                answer = NameLookups::shared().lookupAndWait(
                    host, context.share, context.cancelled, std::max(0.0, context.secondsLeft()),
                    mustNotQueue ? NameLookups::Start::onlyIfPlaceFree : NameLookups::Start::inTurn);
            }
            // Checked first: the quit answers the lookups it stops, and the load counts as cancelled.
            if (context.cancelled()) return UrlLoadResult::failure(UrlErrorCode::cancelled, hop.url, "cancelled");
            // A missing answer means the wait ran out of time. An answer with no addresses carries
            // the lookup's failure text.
            if (!answer) return UrlLoadResult::failure(UrlErrorCode::timedOut, hop.url, "the name lookup timed out");
            if (answer->addresses.empty())
                return UrlLoadResult::failure(UrlErrorCode::cannotFindHost, hop.url, "cannot find host: " + answer->failure);
            addresses = answer->addresses;
        }
        // A single own address among several refuses the whole hop, since libcurl may try any of
        // them.
        if (!context.mayReachThisComputer && std::any_of(addresses.begin(), addresses.end(), isOwnAddress))
            return refusedHere(hop, host);
        std::string entry = host + ":" + std::to_string(target->port) + ":";
        for (std::size_t i = 0; i < addresses.size(); ++i) entry += (i ? "," : "") + addressText(addresses[i]);
        resolved.reset(curl_slist_append(nullptr, entry.c_str()));
    }

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!curl || !multi) return UrlLoadResult::failure(UrlErrorCode::unknown, hop.url, "no transfer handle");
    curl_slist* rawHeaders = nullptr;
    for (const auto& [name, value] : hop.headers) rawHeaders = curl_slist_append(rawHeaders, (name + ": " + value).c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(rawHeaders, curl_slist_free_all);

    transfer.budget = hop.byteBudget.get();
    transfer.maximumBytes = hop.bodyLimit();
    CURL* handle = curl.get();
    // The remaining time becomes a whole-transfer timeout of at least 1 ms, because 0 would mean
    // no timeout to libcurl. A time left of 0.0004 s, or a negative time, gives 1 ms.
    const auto timeoutMs = std::max(1L, static_cast<long>(context.secondsLeft() * 1000));
    curl_easy_setopt(handle, CURLOPT_URL, hop.url->absoluteString().c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // An empty string asks for every encoding libcurl can decode, so onBody receives and limits
    // the decoded bytes.
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    // Redirects are followed hop by hop by the caller, each looked up and checked before it connects.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    if (resolved) curl_easy_setopt(handle, CURLOPT_RESOLVE, resolved.get());
    // Every connection goes straight to the addresses looked up and checked here: no proxy of the
    // environment, whose name libcurl would look up itself.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_RESOLVER_START_FUNCTION, onResolverStart);
    curl_easy_setopt(handle, CURLOPT_RESOLVER_START_DATA, &transfer);
    if (hop.httpMethod == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (hop.httpMethod == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, hop.httpMethod.c_str());
    }
    // libcurl does not copy POSTFIELDS, so hop.body must outlive the transfer; it does, because
    // hop is held for the whole call. The explicit size also allows a body of zero bytes.
    if (!hop.body.empty() || hop.httpMethod == "POST" || hop.httpMethod == "PUT") {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, hop.body.data());
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    if (!context.mayReachThisComputer) {
        // The socket check is installed only when this computer is off limits. The resolver check
        // above is always installed.
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, openSocketElsewhere);
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &transfer);
    }

    // Driven here rather than by curl_easy_perform, so that a cancelled load (or the process's
    // quit) ends within a few tens of milliseconds whatever the transfer waits for.
    curl_multi_add_handle(multi.get(), handle);
    CURLcode code = CURLE_OK;
    bool aborted = false;
    while (true) {
        int running = 0;
        // Each pass lets libcurl do what it can without waiting, then checks for cancellation,
        // then waits at most 25 ms for activity.
        curl_multi_perform(multi.get(), &running);
        if (!running) break;
        if (context.cancelled()) {
            aborted = true;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, 25, nullptr);
    }
    int queued = 0;
    // The result for this handle comes from the multi handle's messages. After an abort, code
    // stays CURLE_OK, but the cancelled return below comes first.
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle) code = message->data.result;
    curl_multi_remove_handle(multi.get(), handle);
    // A cancellation noticed after the transfer finished still counts as cancelled.
    if (aborted || context.cancelled()) return UrlLoadResult::failure(UrlErrorCode::cancelled, hop.url, "cancelled");

    transfer.response.url = hop.url;
    if (auto type = transfer.response.valueForHeader("Content-Type")) transfer.response.mimeType = mimeTypeOf(*type);

    if (code == CURLE_OK) return UrlLoadResult::success(std::move(transfer.response), std::move(transfer.body));
    // Our own refusals are tested before libcurl's code, since for them the code says only write,
    // connect or resolve failed.
    auto failed = transfer.tooLarge ? UrlLoadResult::failure(UrlErrorCode::resourceUnavailable, hop.url, "response too large")
                  : transfer.refusedThisComputer ? refusedHere(hop, host)
                  : transfer.refusedLookup
                      ? UrlLoadResult::failure(UrlErrorCode::cannotFindHost, hop.url, "cannot find host: no lookup of ours")
                      : UrlLoadResult::failure(urlErrorFor(code), hop.url, curl_easy_strerror(code));
    // The response arrived before the transfer broke off: keep it with what came of the body.
    if (transfer.response.statusCode > 0) {
        // A status code above 0 shows that a status line arrived. Its headers and the partial body
        // are returned with the failure.
        failed.response = std::move(transfer.response);
        failed.data = std::move(transfer.body);
    }
    return failed;
}

// Gives the name load() would pass to NameLookups for this URL: none for literal addresses and
// loopback names, following the same branches as load().
std::optional<std::string> HttpHop::nameToLookUp(const Url& url) {
    const auto target = curlHostOf(url.absoluteString());
    if (!target || target->host.empty() || target->host.front() == '[' || ThisComputer::addressOf(target->host) ||
        ThisComputer::isLoopbackHost(target->host))
        return std::nullopt;
    return target->host;
}

} // namespace platform

#include "platform/network/UrlLoader.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/network/ByteBudget.h"
#include "platform/network/ThisComputer.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlProtocolRegistry.h"

#include <curl/curl.h>

#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace platform {

namespace {

// Nothing this system loads comes near this; a larger body is refused rather than buffered.
constexpr std::size_t maximumBodyBytes = 64u * 1024u * 1024u;

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string mimeTypeOf(const std::string& contentType) {
    return asciiLowercase(trimmed(contentType.substr(0, contentType.find(';'))));
}

std::string mimeTypeForPath(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto extension = dot == std::string::npos ? std::string() : asciiLowercase(path.substr(dot + 1));
    if (extension == "html" || extension == "htm") return "text/html";
    if (extension == "js") return "text/javascript";
    if (extension == "css") return "text/css";
    if (extension == "json") return "application/json";
    if (extension == "png") return "image/png";
    if (extension == "txt") return "text/plain";
    return "application/octet-stream";
}

UrlLoadResult loadFile(const UrlRequest& request) {
    const auto path = request.url->path();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return UrlLoadResult::failure(UrlErrorCode::fileDoesNotExist, request.url, "no such file");
    if (!S_ISREG(info.st_mode)) return UrlLoadResult::failure(UrlErrorCode::resourceUnavailable, request.url, "not a file");
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > maximumBodyBytes || (request.byteBudget && !request.byteBudget->take(size)))
        return UrlLoadResult::failure(UrlErrorCode::resourceUnavailable, request.url, "file too large");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in && !in.eof()) return UrlLoadResult::failure(UrlErrorCode::resourceUnavailable, request.url, "unreadable file");
    HttpUrlResponse response;
    response.url = request.url;
    response.statusCode = 200;
    response.mimeType = mimeTypeForPath(path);
    response.headers["Content-Type"] = response.mimeType;
    return UrlLoadResult::success(std::move(response), content.str());
}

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

struct Transfer {
    const UrlLoader::CancelCheck* isCancelled = nullptr;
    ByteBudget* budget = nullptr;
    HttpUrlResponse response;
    std::string body;
    bool tooLarge = false;
    bool refusedThisComputer = false;
};

// Every connection of a transfer that may not reach this computer, whatever the redirects and
// whatever the names resolve to, is checked here, before it is made.
curl_socket_t openSocketElsewhere(void* user, curlsocktype, curl_sockaddr* address) {
    auto* transfer = static_cast<Transfer*>(user);
    if (ThisComputer::isOwn(&address->addr)) {
        transfer->refusedThisComputer = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->body.size() + bytes > maximumBodyBytes || (transfer->budget && !transfer->budget->take(bytes))) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a redirect or a 100 Continue) replaces what came before.
        transfer->response.headers.clear();
        const auto space = line.find(' ');
        transfer->response.statusCode = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
        transfer->response.headers[trimmed(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
    }
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    return (*transfer->isCancelled && (*transfer->isCancelled)()) ? 1 : 0;
}

UrlLoadResult loadHttp(const UrlRequest& request, const UrlLoader::CancelCheck& isCancelled) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return UrlLoadResult::failure(UrlErrorCode::unknown, request.url, "no transfer handle");
    curl_slist* rawHeaders = nullptr;
    for (const auto& [name, value] : request.headers) rawHeaders = curl_slist_append(rawHeaders, (name + ": " + value).c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(rawHeaders, curl_slist_free_all);

    Transfer transfer;
    transfer.isCancelled = &isCancelled;
    transfer.budget = request.byteBudget.get();
    CURL* handle = curl.get();
    const auto timeoutMs = static_cast<long>((request.timeoutInterval > 0 ? request.timeoutInterval : 60) * 1000);
    curl_easy_setopt(handle, CURLOPT_URL, request.url->absoluteString().c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A transfer that ends (cancelled, timed out) while its name lookup still runs leaves the
    // lookup thread to finish by itself rather than waiting for the resolver to give up.
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    // Credentials never travel on to wherever a redirect points; such a request gets the
    // redirect response itself. Redirects elsewhere stay on https.
    const bool follow = !request.carriesCredentials();
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, request.url->scheme() == "http" ? "http,https" : "https");
    if (request.httpMethod == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (request.httpMethod == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.httpMethod.c_str());
    }
    if (!request.body.empty() || request.httpMethod == "POST" || request.httpMethod == "PUT") {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    if (!request.mayReachThisComputer) {
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, openSocketElsewhere);
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &transfer);
    }

    const CURLcode code = curl_easy_perform(handle);
    if (isCancelled && isCancelled()) return UrlLoadResult::failure(UrlErrorCode::cancelled, request.url, "cancelled");

    char* effective = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective);
    transfer.response.url = effective ? Url::parse(effective) : request.url;
    if (!transfer.response.url) transfer.response.url = request.url;
    for (const auto& [name, value] : transfer.response.headers)
        if (asciiLowercase(name) == "content-type") transfer.response.mimeType = mimeTypeOf(value);

    if (code == CURLE_OK) return UrlLoadResult::success(std::move(transfer.response), std::move(transfer.body));
    auto failed = transfer.tooLarge ? UrlLoadResult::failure(UrlErrorCode::resourceUnavailable, request.url, "response too large")
                  : transfer.refusedThisComputer
                      ? UrlLoadResult::failure(UrlErrorCode::cannotConnectToHost, request.url, "refused: an address of this computer")
                      : UrlLoadResult::failure(urlErrorFor(code), request.url, curl_easy_strerror(code));
    // The response arrived before the transfer broke off: keep it with what came of the body.
    if (transfer.response.statusCode > 0) {
        failed.response = std::move(transfer.response);
        failed.data = std::move(transfer.body);
    }
    return failed;
}

} // namespace

UrlLoadResult UrlLoader::load(const UrlRequest& request, const CancelCheck& isCancelled) {
    if (!request.url) return UrlLoadResult::failure(UrlErrorCode::badUrl, std::nullopt, "no URL");
    if (isCancelled && isCancelled()) return UrlLoadResult::failure(UrlErrorCode::cancelled, request.url, "cancelled");
    const auto scheme = request.url->scheme();
    const auto host = request.url->host();
    // The rule holds for every loader, the desktop's sites included.
    if (scheme == "http" && (!host || !isLoopbackHost(*host)))
        return UrlLoadResult::failure(UrlErrorCode::insecureConnectionRefused, request.url,
                                      "plain http is allowed only to this computer");
    if (auto protocol = UrlProtocolRegistry::protocolFor(request)) return protocol->load(request, isCancelled);
    if (scheme == "file") return loadFile(request);
    if (scheme != "http" && scheme != "https")
        return UrlLoadResult::failure(UrlErrorCode::unsupportedUrl, request.url, "unsupported URL");
    if (!host || host->empty()) return UrlLoadResult::failure(UrlErrorCode::badUrl, request.url, "no host");
    return loadHttp(request, isCancelled);
}

bool UrlLoader::isLoopbackHost(const std::string& host) { return ThisComputer::isLoopbackHost(host); }

bool UrlLoader::isSecureOrLoopback(const Url& url) {
    const auto host = url.host();
    if (!host || host->empty()) return false;
    const auto scheme = asciiLowercase(url.scheme());
    return scheme == "https" || (scheme == "http" && isLoopbackHost(*host));
}

} // namespace platform

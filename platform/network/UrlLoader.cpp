/*
 * Drives a load hop by hop. loadFrom sets up one HopContext for the whole load, holding the cancel
 * check, deadline, lookup share and whether this computer may be reached. loadHop then picks who
 * serves each hop: a registered protocol, the file system on the first hop only, or HttpHop.
 * RedirectPolicy decides whether and where the next hop goes. start first resolves the first hop's
 * name through NameLookups, then runs loadFrom on a LoaderQueues loader, with a shared Pending
 * record tying lookup, loader and cancellation together under one mutex.
 */
#include "platform/network/UrlLoader.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/network/ByteBudget.h"
#include "platform/network/HttpHop.h"
#include "platform/network/LoaderQueues.h"
#include "platform/network/NameLookups.h"
#include "platform/network/RedirectPolicy.h"
#include "platform/network/ThisComputer.h"
#include "platform/network/UrlErrorCode.h"
#include "platform/network/UrlProtocolRegistry.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace platform {

namespace {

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
    // The request's limit is checked before the budget, and || stops there, so an oversized file
    // takes nothing from the shared budget; otherwise the whole stat size is taken from the budget
    // before any byte is read.
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > request.bodyLimit() || (request.byteBudget && !request.byteBudget->take(size)))
        return UrlLoadResult::failure(UrlErrorCode::resourceUnavailable, request.url, "file too large");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // A file that fails to open leaves the stream failed without eof, which ends here as
    // unreadable.
    if (!in && !in.eof()) return UrlLoadResult::failure(UrlErrorCode::resourceUnavailable, request.url, "unreadable file");
    HttpUrlResponse response;
    response.url = request.url;
    response.statusCode = 200;
    response.mimeType = mimeTypeForPath(path);
    response.headers["Content-Type"] = response.mimeType;
    return UrlLoadResult::success(std::move(response), content.str());
}

// One hop, by whoever serves it. Only the first hop may be a file.
UrlLoadResult loadHop(const UrlRequest& hop, HopContext& context, bool first) {
    // The order matters: the plain-http rule runs before protocols, so no protocol serves http to
    // a non-loopback host. Protocols come before file and the network. file: on a later hop falls
    // through to unsupportedUrl, so a redirect never reaches the file system.
    const auto scheme = hop.url->scheme();
    const auto host = hop.url->host();
    // The rule holds for every loader, the desktop's sites included.
    if (scheme == "http" && (!host || !ThisComputer::isLoopbackHost(*host)))
        return UrlLoadResult::failure(UrlErrorCode::insecureConnectionRefused, hop.url,
                                      "plain http is allowed only to this computer");
    if (auto protocol = UrlProtocolRegistry::protocolFor(hop)) {
        auto result = protocol->load(hop, context.cancelled);
        if (result.data.size() > hop.bodyLimit())
            return UrlLoadResult::failure(UrlErrorCode::resourceUnavailable, hop.url, "response too large");
        return result;
    }
    if (scheme == "file" && first) return loadFile(hop);
    if (scheme != "http" && scheme != "https")
        return UrlLoadResult::failure(UrlErrorCode::unsupportedUrl, hop.url, "unsupported URL");
    if (!host || host->empty()) return UrlLoadResult::failure(UrlErrorCode::badUrl, hop.url, "no host");
    return HttpHop::load(hop, context);
}

// The name a request's first hop looks up through libcurl: none for what a protocol or the file
// system serves, for plain http off loopback (refused anyway), for addresses and loopback names.
std::optional<std::string> firstNameToLookUp(const UrlRequest& request) {
    // Plain http gets no lookup here: loopback names need none, and any other plain http host
    // fails in loadHop before a lookup would be used.
    if (!request.url) return std::nullopt;
    const auto scheme = request.url->scheme();
    if (scheme != "https" || UrlProtocolRegistry::protocolFor(request)) return std::nullopt;
    return HttpHop::nameToLookUp(*request.url);
}

UrlLoadResult loadFrom(const UrlRequest& request, const UrlLoader::CancelCheck& isCancelled,
                       std::optional<std::pair<std::string, NameLookups::Answer>> found) {
    if (!request.url) return UrlLoadResult::failure(UrlErrorCode::badUrl, std::nullopt, "no URL");
    HopContext context;
    // The check also answers true once the process quits. It holds isCancelled by reference, which
    // lasts because the context dies with this call.
    context.cancelled = [&isCancelled] { return LoaderQueues::isQuitting() || (isCancelled && isCancelled()); };
    context.found = std::move(found);
    if (context.cancelled()) return UrlLoadResult::failure(UrlErrorCode::cancelled, request.url, "cancelled");
    // One deadline for every hop and its lookups, counted from now; 0 or less means 60 seconds.
    // For example, 2.5 gives 2500 ms.
    context.deadline = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<long>((request.timeoutInterval > 0 ? request.timeoutInterval : 60) * 1000));
    // This computer is reached only by a load that starts here, by address: never by a name or a
    // redirect that leads here from elsewhere.
    const auto origin = request.url->host();
    // Decided once, from the first URL. isServedByThisComputer takes names only under localhost,
    // and takes an address only when the interfaces are read and hold it.
    context.mayReachThisComputer = request.mayReachThisComputer && origin && ThisComputer::isServedByThisComputer(*origin);
    context.share = request.usesReservedLookups ? NameLookups::Share::reserved : NameLookups::Share::ordinary;

    // hop is a copy that each redirect rewrites, leaving the caller's request alone;
    // carriesCredentials is asked of the original request.
    UrlRequest hop = request;
    for (int redirects = 0;; ++redirects) {
        auto result = loadHop(hop, context, redirects == 0);
        // Credentials never travel on to wherever a redirect points: such a request gets the
        // redirect response itself.
        if (result.error || !result.response || request.carriesCredentials()) return result;
        const auto next = RedirectPolicy::target(*result.response, *hop.url);
        if (!next) return result;
        // redirects counts the redirects already followed. With maximumRedirects at 10, hops 0
        // through 10 load, and a redirect asked for by hop 10 fails with that hop as the failing
        // URL.
        if (redirects == RedirectPolicy::maximumRedirects)
            return UrlLoadResult::failure(UrlErrorCode::httpTooManyRedirects, hop.url, "too many redirects");
        if (const auto refusal = RedirectPolicy::refusal(*hop.url, *next))
            return UrlLoadResult::failure(refusal->code, next, refusal->reason);
        if (RedirectPolicy::turnsIntoGet(static_cast<int>(result.response->statusCode), hop.httpMethod)) {
            hop.httpMethod = "GET";
            hop.body.clear();
        }
        hop.url = next;
        context.redirected = true;
    }
}

} // namespace

UrlLoadResult UrlLoader::load(const UrlRequest& request, const CancelCheck& isCancelled) {
    return loadFrom(request, isCancelled, std::nullopt);
}

UrlLoader::Cancel UrlLoader::start(const UrlRequest& request, Completion completion) {
    // Shared by the lookup callback, the loader task and the returned Cancel. The mutex orders
    // setting cancelled against storing each handle, so either the cancel finds the handle or the
    // one storing it sees cancelled.
    struct Pending {
        std::mutex mutex;
        std::atomic<bool> cancelled{false};  // also read by the load, without the lock
        NameLookups::Cancel lookup;
        LoaderQueues::Cancel loader;
    };
    auto pending = std::make_shared<Pending>();
    auto run = [pending, request, completion = std::move(completion)](std::optional<std::pair<std::string, NameLookups::Answer>> found) {
        std::lock_guard lock(pending->mutex);
        // The quit answers lookups still waiting (stopped): no loader starts for them then.
        if (pending->cancelled || LoaderQueues::isQuitting()) return;
        pending->loader = LoaderQueues::async([pending, request, completion, found = std::move(found)]() mutable {
            completion(loadFrom(request, [pending] { return pending->cancelled.load(); }, std::move(found)));
        });
    };
    if (const auto name = firstNameToLookUp(request)) {
        const auto share = request.usesReservedLookups ? NameLookups::Share::reserved : NameLookups::Share::ordinary;
        auto lookup = NameLookups::shared().lookup(*name, share, [run, name = *name](NameLookups::Answer answer) {
            run(std::make_pair(name, std::move(answer)));
        });
        // The lookup handle exists only once lookup() returns, so a cancel before then found none
        // to call; seeing cancelled here under the lock, start abandons the lookup itself.
        bool cancelledMeanwhile = false;
        {
            std::lock_guard lock(pending->mutex);
            cancelledMeanwhile = pending->cancelled;
            if (!cancelledMeanwhile) pending->lookup = lookup;
        }
        if (cancelledMeanwhile) lookup();
    } else {
        run(std::nullopt);
    }
    // Both handles are moved out under the lock and called after it is released; a repeat call
    // finds them empty and only sets cancelled again.
    return [pending] {
        NameLookups::Cancel lookup;
        LoaderQueues::Cancel loader;
        {
            std::lock_guard lock(pending->mutex);
            pending->cancelled = true;
            lookup = std::move(pending->lookup);
            loader = std::move(pending->loader);
        }
        if (lookup) lookup();
        if (loader) loader();
    };
}

bool UrlLoader::isLoopbackHost(const std::string& host) { return ThisComputer::isLoopbackHost(host); }

// The scheme is lowercased here, while isLoopbackHost reads the host in any letter case. An empty
// host fails before the scheme is looked at.
bool UrlLoader::isSecureOrLoopback(const Url& url) {
    const auto host = url.host();
    if (!host || host->empty()) return false;
    const auto scheme = asciiLowercase(url.scheme());
    return scheme == "https" || (scheme == "http" && isLoopbackHost(*host));
}

} // namespace platform

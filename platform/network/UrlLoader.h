#pragma once
// The URL loading system's blocking core, shared by the URL session, the web view and other
// clients: a registered URL protocol when one takes the request; else file: URLs from the file
// system; else http and https through libcurl. Plain http goes only to loopback hosts
// (isLoopbackHost); elsewhere it fails with insecureConnectionRefused.
// Names are looked up by NameLookups (bounded for the whole process; the request's share), never
// by libcurl itself, and abandoned when the load is cancelled; no proxy is used. A load reaches
// this computer only when its request may (UrlRequest::mayReachThisComputer) and its own URL names
// this computer by address; otherwise a host that is, or a name that resolves to, an address of this computer
// (loopback, and the addresses of its interfaces as they are when connecting) is refused before
// connecting, on every hop (cannotConnectToHost, saying so).
// Redirects are followed hop by hop (at most 10, RedirectPolicy: never from https to plain http,
// plain http only to loopback), for protocols' responses too, unless the request carries
// credentials; then the redirect response itself is the result. The request's timeoutInterval
// bounds the whole load, lookups included (timedOut). A body goes past neither the request's
// maximumBodyBytes nor its byte budget, whoever serves it, and the transfer stops as the bytes
// arrive (resourceUnavailable). A cancelled load ends within tens of milliseconds, and every load
// counts as cancelled once the process quits (LoaderQueues::isQuitting). A response that arrived
// before the transfer broke off comes back together with the error and the part of the body
// received.
// load: any thread except the main thread (it blocks); start: any thread. Several loads may run
// at once.
#include "platform/network/UrlProtocol.h"

#include <functional>

namespace platform {

class UrlLoader {
public:
    using CancelCheck = UrlProtocol::CancelCheck;

    // `isCancelled` is polled while the load runs; once it gives true the load ends with
    // cancelled (-999). A null check means "never cancelled".
    static UrlLoadResult load(const UrlRequest& request, const CancelCheck& isCancelled = {});

    using Completion = std::function<void(UrlLoadResult result)>;
    using Cancel = std::function<void()>;
    // The same, off the calling thread: the first hop's name is looked up first, holding no thread
    // while it waits its turn, then the load runs on a loader (LoaderQueues) and `completion` gets
    // its result there. Cancelling abandons the lookup or frees the loader at once (it may be
    // called any number of times); a cancelled load's completion may still run, with cancelled.
    // The request's timeoutInterval counts from the loader's start: the caller bounds the lookup.
    static Cancel start(const UrlRequest& request, Completion completion);

    // Whether a URL's host stands for this computer by loopback, decided on the address it spells,
    // however it is written (ThisComputer::isLoopbackHost): localhost and names under .localhost;
    // 127.0.0.0/8 and 0.0.0.0/8 in every form the resolver reads (dotted, short, decimal, octal,
    // hex); ::1, :: and IPv4 loopback mapped into IPv6; in brackets or not, any letter case,
    // percent-encoded or with a trailing dot. Names that the resolver maps to this computer are not
    // seen here: a request that may not reach this computer (UrlRequest::mayReachThisComputer) is
    // checked on its addresses instead.
    static bool isLoopbackHost(const std::string& host);
    // Whether `url` is https with a host, or plain http to this computer: the URLs that may carry
    // credentials or code.
    static bool isSecureOrLoopback(const Url& url);
};

} // namespace platform

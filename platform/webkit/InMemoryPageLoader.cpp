/*
 * Keeps pages and failures by absolute URL text and answers each start() by building the result at
 * once. The delivery is then posted to the main queue, or parked while its URL is held. hold() and
 * release() gate delivery per URL. The returned cancel closure and the delivery share a flag, so a
 * cancel made before delivery drops the completion.
 */
#include "platform/webkit/InMemoryPageLoader.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/network/ByteBudget.h"
#include "platform/network/UrlErrorCode.h"

namespace platform {

void InMemoryPageLoader::addPage(const std::string& url, std::string html, std::int64_t statusCode) {
    // Adding a page or failure for a URL already present replaces its earlier entry.
    entries_[url] = Entry{std::move(html), statusCode, 0};
}

void InMemoryPageLoader::addFailure(const std::string& url, std::int64_t urlErrorCode) {
    entries_[url] = Entry{std::nullopt, 0, urlErrorCode};
}

void InMemoryPageLoader::hold(const std::string& url) { holding_[url] = true; }

void InMemoryPageLoader::release(const std::string& url) {
    holding_.erase(url);
    // Parked deliveries are posted in the order their loads started; holding is lifted first so
    // later starts post directly.
    auto pending = std::move(held_[url]);
    held_.erase(url);
    for (auto& deliver : pending) DispatchQueue::main()->async(std::move(deliver));
}

UrlLoadResult InMemoryPageLoader::resultFor(const UrlRequest& request) const {
    if (!request.url) return UrlLoadResult::failure(UrlErrorCode::badUrl, std::nullopt);
    auto it = entries_.find(request.url->absoluteString());
    if (it == entries_.end()) return UrlLoadResult::failure(UrlErrorCode::cannotFindHost, request.url, "no such page");
    if (!it->second.html) return UrlLoadResult::failure(it->second.errorCode, request.url);
    // The budget is charged when the load starts, not when it is delivered, so a held page already
    // counts; a page the budget's take refuses fails instead.
    if (request.byteBudget && !request.byteBudget->take(it->second.html->size()))
        return UrlLoadResult::failure(UrlErrorCode::resourceUnavailable, request.url, "page too large");
    HttpUrlResponse response;
    response.url = request.url;
    response.statusCode = it->second.statusCode;
    response.mimeType = "text/html";
    response.headers["Content-Type"] = "text/html; charset=utf-8";
    return UrlLoadResult::success(std::move(response), *it->second.html);
}

WebPageLoader::Cancel InMemoryPageLoader::start(const UrlRequest& request, Completion completion) {
    // A request without a URL is keyed and recorded as the empty text.
    const std::string key = request.url ? request.url->absoluteString() : std::string();
    requested_.push_back(key);
    requests_.push_back(request);
    auto cancelled = std::make_shared<bool>(false);
    // The result is fixed now, so entries added or changed after start() do not affect this load.
    auto deliver = [cancelled, result = resultFor(request), completion = std::move(completion)]() mutable {
        if (!*cancelled) completion(std::move(result));
    };
    if (holding_.count(key))
        held_[key].push_back(std::move(deliver));
    else
        DispatchQueue::main()->async(std::move(deliver));
    // Cancelling only sets the flag; a delivery already posted or parked still runs and does
    // nothing.
    return [cancelled] { *cancelled = true; };
}

} // namespace platform

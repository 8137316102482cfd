/*
 * Keeps the custom keys and version fields under one mutex and renders them on each change into
 * two forms: a JSON copy for "error" records and a size-bounded text published to the crash note
 * for the signal handler. recordError copies the rendered JSON under the lock, then builds and
 * appends its line outside it. installCrashHandlers renders the keys and falls back to the main
 * bundle's version when none was set. It then hands the spool and an aliasing pointer to the note
 * to CrashHandlers.
 */
#include "platform/services/CrashReporter.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/services/CrashHandlers.h"
#include "platform/services/ReportRecord.h"
#include "platform/services/ReportSpool.h"
#include "platform/services/VersionInformation.h"

namespace platform {
namespace {

using Json = ReportRecord::Json;

std::string dump(const Json& json) {
    // Indent -1 gives a single line. Invalid UTF-8 is replaced rather than thrown on, so a bad
    // byte in a key or text cannot abort a report.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The members of `object` as they go inside another object: ',"a":1,"b":2' (empty for none).
std::string memberText(const Json& object) {
    const std::string text = dump(object);
    // Strips the braces: '{"a":1}' (size 7) becomes ',"a":1', and '{}' (size 2) gives an empty
    // string.
    return text.size() > 2 ? "," + text.substr(1, text.size() - 2) : std::string();
}

const Value& nullValue() {
    // Allocated and never freed, so the reference stays valid even during static destruction.
    static const auto* value = new Value();
    return *value;
}

} // namespace

std::shared_ptr<CrashReporter> CrashReporter::shared() {
    // The leaked shared pointer keeps the reporter alive for the whole process, including code
    // that runs at exit.
    static auto* reporter =
        new std::shared_ptr<CrashReporter>(std::make_shared<CrashReporter>(ReportSpool::shared()));
    return *reporter;
}

std::shared_ptr<ReportingKit> CrashReporter::kit() {
    return shared();
}

struct CrashReporter::Rendered {
    Json reportedKeys = Json::object();
    Json version = Json::object();
};

CrashReporter::CrashReporter(std::shared_ptr<ReportSpool> spool)
    : spool_(std::move(spool)), rendered_(std::make_unique<Rendered>()) {}

CrashReporter::~CrashReporter() = default;

void CrashReporter::with(const std::vector<std::shared_ptr<ReportingKit>>& kits) {
    // The exchange lets only the first caller through, even when threads race.
    if (registered_.exchange(true)) return;
    Json names = Json::array();
    for (const auto& kit : kits) {
        if (!kit) continue;
        kit->startKit();
        names.push_back(kit->kitName());
    }
    if (spool_) spool_->append(ReportRecord(kitName(), "start").set("kits", std::move(names)).line());
}

void CrashReporter::recordError(const Error& error, const std::optional<Dictionary>& additionalUserInfo) {
    // Nothing is recorded before startKit has run (through with()) or when there is no spool.
    if (!isStarted() || !spool_) return;
    Json keys;
    Json version;
    {
        // Copied under the lock so that a concurrent setObjectValue cannot change them mid-build.
        // The record itself is built and appended outside the lock.
        std::lock_guard lock(mutex_);
        keys = rendered_->reportedKeys;
        version = rendered_->version;
    }
    ReportRecord record(kitName(), "error");
    record.set("domain", error.domain()).set("code", error.code());
    Json userInfo = ReportRecord::json(error.userInfo());
    ReportRecord::shortenTexts(userInfo, reportTextLimit);
    record.set("userInfo", std::move(userInfo));
    if (additionalUserInfo) {
        Json additional = ReportRecord::json(*additionalUserInfo);
        ReportRecord::shortenTexts(additional, reportTextLimit);
        record.set("additionalUserInfo", std::move(additional));
    }
    // The version members go at the top level of the record ("version", "build", "revision"), not
    // nested.
    for (auto& [name, value] : version.items()) record.set(name, value);
    record.set("customKeys", std::move(keys));
    spool_->append(record.line());
}

void CrashReporter::setObjectValue(const std::optional<Value>& value, const std::string& key) {
    if (!isStarted()) return;
    // A missing value is stored as null, so the key stays present and holds null.
    const Value& wanted = value ? *value : nullValue();
    std::lock_guard lock(mutex_);
    // Compared in place: an unchanged value (the same notes every tick) costs no copy.
    if (const Value* current = customKeys_.find(key); current && *current == wanted) return;
    customKeys_.set(key, wanted);
    // Runs under the lock, so both rendered forms always match customKeys_.
    renderCustomKeysLocked();
}

bool CrashReporter::holdsCustomKey(std::string_view tab, std::string_view key, const Value& value) const {
    std::lock_guard lock(mutex_);
    for (const auto& [name, held] : customKeys_) {
        const std::string_view text(name);
        // Matches only the exact name "<tab>.<key>": tab "ui" and key "mode" need length 2+1+4 =
        // 7, i.e. "ui.mode".
        if (text.size() == tab.size() + 1 + key.size() && text.starts_with(tab) && text[tab.size()] == '.' &&
            text.ends_with(key))
            return held == value;
    }
    return false;
}

// Rendered once per change, so neither a report nor the crash handler builds it: the error
// records' copy with texts cut to reportTextLimit, and the crash record's members within the
// note's capacity.
void CrashReporter::renderCustomKeysLocked() {
    rendered_->reportedKeys = Json::object();
    Json crashKeys = Json::object();
    bool complete = true;
    std::size_t crashSize = 0;
    // The 64 bytes left over cover the ',"customKeys":' prefix (14), the braces (2) and the
    // truncation member (28).
    constexpr std::size_t crashBudget = CrashNote::capacity - 64;
    for (const auto& [name, value] : customKeys_) {
        Json rendered = ReportRecord::json(name, value);
        Json forCrash = rendered;
        ReportRecord::shortenTexts(rendered, reportTextLimit);
        rendered_->reportedKeys[name] = std::move(rendered);
        ReportRecord::shortenTexts(forCrash, crashTextLimit);
        // Adds 2 for the colon and the separating comma. Name "a" with value 1 costs 3 + 1 + 2 = 6
        // bytes.
        const std::size_t entrySize = dump(Json(name)).size() + dump(forCrash).size() + 2;
        // After the first entry that overflows, every later entry is dropped too, even a smaller
        // one. The crash record therefore keeps a leading run of the keys in iteration order.
        if (!complete || crashSize + entrySize > crashBudget) {
            complete = false;
            continue;
        }
        crashSize += entrySize;
        crashKeys[name] = std::move(forCrash);
    }
    std::string text = ",\"customKeys\":" + dump(crashKeys);
    if (!complete) text += ",\"customKeysTruncated\":true";
    // The budget keeps this text within the note's capacity, so publish does not empty the note.
    crashKeys_.publish(text);
}

Dictionary CrashReporter::customKeys() const {
    std::lock_guard lock(mutex_);
    return customKeys_;
}

void CrashReporter::setVersionInformation(const VersionInformation& version) {
    Json fields = Json::object();
    fields["version"] = version.version();
    if (version.cumulativeBuild()) fields["build"] = *version.cumulativeBuild();
    if (version.revision()) fields["revision"] = *version.revision();
    ReportRecord::shortenTexts(fields, crashTextLimit);
    {
        std::lock_guard lock(mutex_);
        rendered_->version = fields;
        versionSet_ = true;
    }
    // Called after the lock is released, since nothing is called out while a lock is held.
    CrashHandlers::noteVersion(memberText(fields));
}

bool CrashReporter::installCrashHandlers() {
    if (!spool_) return false;
    bool versionSet = false;
    {
        std::lock_guard lock(mutex_);
        versionSet = versionSet_;
        // Rendered here as well, so the note is filled even when no key was ever set; it then
        // holds ',"customKeys":{}'.
        renderCustomKeysLocked();
    }
    if (!versionSet) {
        // Runs only when setVersionInformation was never called, so a version the caller set is
        // kept.
        if (auto bundle = Bundle::main()) setVersionInformation(VersionInformation::fromBundle(*bundle, {}, "autorevision"));
    }
    // The handlers keep the note alive with the reporter; a reporter not owned by a shared
    // pointer gives none, and its crash record has no custom keys.
    std::shared_ptr<const CrashNote> keys;
    // Aliasing constructor: the pointer addresses crashKeys_ but shares ownership of the reporter,
    // so the note lives as long as the handlers hold it.
    if (auto self = weak_from_this().lock()) keys = std::shared_ptr<const CrashNote>(self, &crashKeys_);
    return CrashHandlers::install(spool_, std::move(keys));
}

} // namespace platform

/*
 * Derives version strings from a short version, a cumulative build number, a revision text and a
 * stage-build dictionary. That dictionary maps "version" and each stage name to the cumulative
 * build where the stage began. The constructor settles the stage and the stage-relative build
 * once, and version(), fullVersion() and semanticVersion() only format them. fromBundle and
 * stageBuildDictionary gather those inputs from the bundle's info dictionary and resources.
 */
#include "platform/services/VersionInformation.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <charconv>
#include <fstream>

namespace platform {
namespace {

// Ascending order matters: the constructor's tie rule relies on later stages being visited last.
constexpr ReleaseStage stagesInOrder[] = {ReleaseStage::alpha, ReleaseStage::beta, ReleaseStage::final};

// Missing entries are fine, but a wrongly typed "version" or stage entry makes the whole
// dictionary ignored.
bool isWellFormed(const Dictionary& stageBuild) {
    if (const Value* version = stageBuild.find("version"); version && !version->stringValue()) return false;
    for (ReleaseStage stage : stagesInOrder) {
        const Value* first = stageBuild.find(std::string(stageName(stage)));
        if (first && !first->intValue()) return false;
    }
    return true;
}

// The whole text must be a decimal integer, so "12a", "" or an overflowing value give nothing.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
    if (text && text->empty()) return std::nullopt;
    return text;
}

// Only the first line counts, trimmed of spaces, tabs and CR; a blank or unreadable file gives
// nothing.
std::optional<std::string> readRevision(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line)) return std::nullopt;
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::nullopt;
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

VersionInformation::VersionInformation(std::optional<std::string> shortVersion,
                                       std::optional<std::int64_t> cumulativeBuild, const Dictionary& stageBuild,
                                       std::optional<std::string> revision)
    : shortVersion_(nonEmpty(std::move(shortVersion))),
      cumulativeBuild_(cumulativeBuild),
      revision_(nonEmpty(std::move(revision))) {
    // With a malformed dictionary only the arguments count, and stage_ and stageBuild_ stay unset.
    if (!isWellFormed(stageBuild)) return;
    // An explicit short version wins over the dictionary's "version".
    if (!shortVersion_) shortVersion_ = nonEmpty(stageBuild.get("version").stringValue());
    if (!cumulativeBuild_) return;
    // The latest stage that had begun by this build; a later stage wins a tie.
    std::optional<std::int64_t> stageStart;
    for (ReleaseStage stage : stagesInOrder) {
        const auto first = stageBuild.get(std::string(stageName(stage))).intValue();
        // Example: alpha 100, beta 150, final 200 and build 170 select alpha, then beta (150 ≤ 170
        // and ≥ 100), and skip final. With beta and final both at 150, final wins because of >=.
        if (first && *first <= *cumulativeBuild_ && (!stageStart || *first >= *stageStart)) {
            stage_ = stage;
            stageStart = first;
        }
    }
    // stage_ and stageBuild_ are set together, so version() may dereference stageBuild_ whenever
    // stage_ is set. The count starts at 1, e.g. 170 − 150 + 1 = 21.
    if (stageStart) stageBuild_ = *cumulativeBuild_ - *stageStart + 1;
}

VersionInformation::VersionInformation(std::int64_t cumulativeBuild, const Dictionary& stageBuild)
    : VersionInformation(std::nullopt, cumulativeBuild, stageBuild, std::nullopt) {}

VersionInformation VersionInformation::fromBundle(const Bundle& bundle, const Dictionary& stageBuild,
                                                  std::string_view revisionResource) {
    const Value bundleVersion = bundle.objectForInfoDictionaryKey("CFBundleVersion");
    std::optional<std::int64_t> cumulativeBuild = bundleVersion.intValue();
    // A string CFBundleVersion replaces the integer reading with its parse, so a non-numeric text
    // leaves no build number.
    if (const auto text = bundleVersion.stringValue()) cumulativeBuild = wholeNumber(*text);

    std::optional<std::string> revision;
    auto resource = bundle.urlForResource(revisionResource, "txt");
    // The resource is looked up with a "txt" extension first, then without one.
    if (!resource) resource = bundle.urlForResource(revisionResource);
    if (resource) revision = readRevision(resource->path());

    return VersionInformation(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue(),
                              cumulativeBuild, stageBuild, std::move(revision));
}

Dictionary VersionInformation::stageBuildDictionary(const Bundle& bundle) {
    const auto resource = bundle.urlForResource("versions", "plist");
    // A missing versions.plist or a non-dictionary root gives an empty dictionary, which yields no
    // stage.
    return resource ? readStageBuildDictionary(resource->path()) : Dictionary();
}

Dictionary VersionInformation::readStageBuildDictionary(const std::string& path) {
    const auto list = PropertyList::read(path);
    const Dictionary* dictionary = list ? list->dictionaryValue() : nullptr;
    return dictionary ? *dictionary : Dictionary();
}

std::string VersionInformation::baseVersion() const {
    if (shortVersion_) return *shortVersion_;
    // Falls back to the build number, and to an empty string when neither is known.
    return cumulativeBuild_ ? std::to_string(*cumulativeBuild_) : std::string();
}

std::string VersionInformation::version() const {
    std::string text = baseVersion();
    // The final stage adds nothing; e.g. "1.2" plus beta build 21 gives "1.2 beta 21".
    if (stage_ && *stage_ != ReleaseStage::final) {
        if (!text.empty()) text += ' ';
        text += stageName(*stage_);
        text += ' ' + std::to_string(*stageBuild_);
    }
    return text;
}

std::string VersionInformation::fullVersion() const {
    std::string details;
    if (cumulativeBuild_) details = std::to_string(*cumulativeBuild_);
    if (revision_) details += (details.empty() ? "" : ", ") + *revision_;
    if (details.empty()) return version();
    const std::string text = version();
    // Example: "1.2 beta 21" with build 170 and revision "r5" gives "1.2 beta 21 (170, r5)"; an
    // empty version gives "(170, r5)".
    return text.empty() ? "(" + details + ")" : text + " (" + details + ")";
}

std::string VersionInformation::semanticVersion() const {
    std::string text = baseVersion();
    if (stage_ && *stage_ != ReleaseStage::final) {
        text += '-';
        text += stageName(*stage_);
        // The same stage gives "1.2-beta.21" here.
        text += '.' + std::to_string(*stageBuild_);
    }
    return text;
}

} // namespace platform

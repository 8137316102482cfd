#pragma once
// The version of a build: its short version, cumulative build number, release stage and the
// source revision it was built from, with the texts shown for them.
//
// Inputs: the bundle's "CFBundleShortVersionString" (short version) and "CFBundleVersion" (the
// cumulative build number, a whole number), the revision resource (a text file whose first line
// is the revision), and the stage-and-build dictionary read from the bundle's "versions.plist":
//
//   "version"  text     the short version these builds lead to; used when no short version is
//                       given (the versions of update builds are described from it)
//   "alpha"    integer  the first cumulative build of the alpha stage
//   "beta"     integer  the first cumulative build of the beta stage
//   "final"    integer  the first cumulative build of the final release
//
// A build belongs to the latest stage that began at or before it, and is build number
// (cumulative build - first build of the stage + 1) of that stage. Every key is optional. A
// dictionary with any of these keys holding the wrong kind of value is malformed and yields no
// values at all; so does a "versions.plist" that is not a property list holding a dictionary.
//
// Texts, for short version 1.0.0, cumulative build 100 = beta build 3, revision abc123def456:
//   version()          "1.0.0 beta 3"      (final release or no stage: "1.0.0")
//   fullVersion()      "1.0.0 beta 3 (100, abc123def456)"; the parts in brackets that are known
//   semanticVersion()  "1.0.0-beta.3"      (final release or no stage: "1.0.0")
// Without any short version, the cumulative build's number stands in for it.
//
// Immutable; any thread.
#include "platform/foundation/Value.h"
#include "platform/services/ReleaseStage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Bundle;

class VersionInformation {
public:
    VersionInformation(std::optional<std::string> shortVersion, std::optional<std::int64_t> cumulativeBuild,
                       const Dictionary& stageBuild, std::optional<std::string> revision);
    // Describes another build (an update's cumulative build number) against this build's stages,
    // without revision.
    VersionInformation(std::int64_t cumulativeBuild, const Dictionary& stageBuild);

    // From a bundle's info dictionary and its revision resource "<revisionResource>.txt" (or
    // "<revisionResource>" as named); a missing or empty resource means no revision.
    static VersionInformation fromBundle(const Bundle& bundle, const Dictionary& stageBuild,
                                         std::string_view revisionResource);
    // The bundle's "versions.plist"; empty when it is missing or is not a dictionary.
    static Dictionary stageBuildDictionary(const Bundle& bundle);
    // The same for a property-list file at `path`.
    static Dictionary readStageBuildDictionary(const std::string& path);

    std::string version() const;
    std::string fullVersion() const;
    std::string semanticVersion() const;
    std::optional<ReleaseStage> releaseStage() const { return stage_; }
    std::optional<std::int64_t> cumulativeBuild() const { return cumulativeBuild_; }
    // The build's number within its stage (3 for "beta 3").
    std::optional<std::int64_t> stageBuild() const { return stageBuild_; }
    const std::optional<std::string>& shortVersion() const { return shortVersion_; }
    const std::optional<std::string>& revision() const { return revision_; }

private:
    std::string baseVersion() const;

    std::optional<std::string> shortVersion_;
    std::optional<std::int64_t> cumulativeBuild_;
    std::optional<ReleaseStage> stage_;
    std::optional<std::int64_t> stageBuild_;
    std::optional<std::string> revision_;
};

} // namespace platform

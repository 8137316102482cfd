#pragma once
// Formats the two version texts an update alert is about to show: the running version and the
// update's. Both are passed in and changed in place. Main thread.
#include <string>

namespace platform {

class VersionDisplayer {
public:
    virtual ~VersionDisplayer() = default;
    virtual void formatVersion(std::string& installedVersion, std::string& updateVersion) = 0;
};

} // namespace platform

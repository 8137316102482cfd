/*
 * Each test is a single code comparison, so code 1002 matches only the appcast test and 1003 only
 * the disk-image test.
 */
#include "framework/interface/updates/UpdateErrors.h"

#include "platform/foundation/Error.h"

namespace velmora {

bool isUpdateRunningFromDiskImageError(const platform::Error& error) { return error.code() == runningFromDiskImageErrorCode; }

bool isAppcastError(const platform::Error& error) { return error.code() == appcastErrorCode; }

} // namespace velmora

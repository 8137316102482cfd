#pragma once
// What /proc says of a process the tests name by pid, whoever its parent is.
#include <sys/types.h>

namespace velmora::e2e {

// Ended and not reaped yet.
bool isZombie(pid_t pid);

// Gone from /proc, or a zombie its parent has yet to reap: a process that is nobody's child here
// has ended then.
bool hasEnded(pid_t pid);

// Waits for hasEnded() up to the tests' exit bound; false when the process still runs then.
bool waitUntilEnded(pid_t pid);

// The process's resident memory now and its peak so far, in kB (0 when unknown).
long rssKb(pid_t pid);
long peakRssKb(pid_t pid);

} // namespace velmora::e2e

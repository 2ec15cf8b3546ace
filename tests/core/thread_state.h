// Whether another thread of this process is asleep in the kernel: a thread blocked on a
// lock sleeps, so a test can wait for that instead of guessing a time after which the
// thread "must" have reached the lock. Linux reads the thread's state; Windows gives a
// process no such view of its threads, so there a pause long enough for the thread to
// reach its wait stands in (a thread that does not wait is then seen done; a check can
// pass wrongly there, never fail wrongly).
#pragma once
#include <sys/types.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#endif

namespace testsupport {

#ifdef _WIN32
inline pid_t ThisThreadId() { return static_cast<pid_t>(GetCurrentThreadId()); }

inline bool AsleepInKernel(pid_t tid) {
    if (tid == 0) return false;
    Sleep(200);
    return true;
}
#else
inline pid_t ThisThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// True when the thread with this id (0: not known yet) is in state S.
inline bool AsleepInKernel(pid_t tid) {
    if (tid == 0) return false;
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the name may hold spaces and parentheses
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}
#endif

}  // namespace testsupport

// Whether another thread of this process is asleep in the kernel (Linux): a thread
// blocked on a lock sleeps, so a test can wait for that instead of guessing a time
// after which the thread "must" have reached the lock.
#pragma once
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

inline pid_t ThisThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// True when the thread with this id (0: not known yet) is in state S.
inline bool AsleepInKernel(pid_t tid) {
    if (tid == 0) return false;
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the name may hold spaces and parentheses
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

}  // namespace testsupport

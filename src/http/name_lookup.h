// CNameLookup: the host name lookup of one HTTP client. The resolver runs on a thread of
// its own that nobody joins, so a stop (or the request's deadline) ends the wait at once
// instead of after the resolver's own time-outs; a lookup left behind ends by itself and
// frees what it shares.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "base/socket_compat.h"

namespace zv::http {

struct LookupState;

class CNameLookup {
public:
    // The request's thread. An IPv4 address text is taken as it is; a name is resolved
    // until it is found, nDeadline (program milliseconds) passes, or bStop is set (with
    // Stop called after it). False: not found, or the wait ended first.
    bool Resolve(const std::string& host, in_addr& out, const std::atomic<uint8_t>& bStop,
                 uint64_t nDeadline);
    // Any thread, after setting the stop flag: ends a running Resolve at once.
    void Stop();

private:
    std::mutex m_mu;
    std::shared_ptr<LookupState> m_pRunning;  // under m_mu
};

}  // namespace zv::http

#include "http/name_lookup.h"

#ifndef _WIN32
#include <netdb.h>
#endif

#include <chrono>
#include <condition_variable>
#include <system_error>
#include <thread>

#include "base/clock.h"
#include "base/number_text.h"

namespace zv::http {

// Shared with the thread that runs the resolver.
struct LookupState {
    std::mutex mu;
    std::condition_variable cv;
    bool bDone = false;
    bool bFound = false;
    bool bStopped = false;
    in_addr addr{};
};

namespace {

bool LookUpName(const std::string& host, in_addr& out) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
    out = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
    freeaddrinfo(res);
    return true;
}

// Program milliseconds as real microseconds (tests run time faster, see clock.h).
std::chrono::microseconds RealWait(uint64_t ms) {
    const long long us = static_cast<long long>(static_cast<double>(ms) * 1000 / zv::TimeScale());
    return std::chrono::microseconds(us < 1 ? 1 : us);
}

}  // namespace

bool CNameLookup::Resolve(const std::string& host, in_addr& out, const std::atomic<uint8_t>& bStop,
                          uint64_t nDeadline) {
    if (std::optional<uint32_t> a = zv::ParseIpv4(host)) {
        out.s_addr = htonl(*a);
        return true;
    }
    // A name whose last label starts with a digit is a malformed address ("010.1.1.1",
    // "0x7f.1"), which the resolver would read as octal or hexadecimal: refused.
    const size_t lastDot = host.rfind('.');
    const size_t top = lastDot == std::string::npos ? 0 : lastDot + 1;
    if (top < host.size() && host[top] >= '0' && host[top] <= '9') return false;
    auto state = std::make_shared<LookupState>();
    {
        std::lock_guard<std::mutex> lk(m_mu);
        m_pRunning = state;
    }
    try {
        std::thread([state, host] {
            in_addr found{};
            bool ok = LookUpName(host, found);
            std::lock_guard<std::mutex> lk(state->mu);
            state->bFound = ok;
            state->addr = found;
            state->bDone = true;
            state->cv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        state->bFound = LookUpName(host, state->addr);
        state->bDone = true;
    }
    bool found = false;
    {
        // Registered before the flag is read: a stop after this read finds the state.
        std::unique_lock<std::mutex> lk(state->mu);
        for (uint64_t now = zv::TickCount64();
             !state->bDone && !state->bStopped && !bStop && now < nDeadline;
             now = zv::TickCount64())
            state->cv.wait_for(lk, RealWait(nDeadline - now));
        found = state->bDone && state->bFound;
        if (found) out = state->addr;
    }
    std::lock_guard<std::mutex> lk(m_mu);
    m_pRunning.reset();
    return found;
}

void CNameLookup::Stop() {
    std::lock_guard<std::mutex> lk(m_mu);
    if (!m_pRunning) return;
    std::lock_guard<std::mutex> hold(m_pRunning->mu);
    m_pRunning->bStopped = true;
    m_pRunning->cv.notify_all();
}

}  // namespace zv::http

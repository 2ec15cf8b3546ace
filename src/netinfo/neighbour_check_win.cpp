// IP Helper's SendARP asks the link for each address; every address gets a thread of its
// own, and whatever has not answered by the end of the wait stays undecided (the
// thread finishes alone and drops its answer).
// clang-format off
#include <winsock2.h>
#include <iphlpapi.h>
// clang-format on

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "netinfo/neighbour_targets.h"

// Finds IP Helper's address-table row whose address equals addr (both in network order); strName
// is left empty here, and a loopback adapter or a failed interface lookup returns false.
bool FindNeighbourAdapter(in_addr addr, NeighbourAdapter& out) {
    ULONG size = 0;
    if (GetIpAddrTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER) return false;
    std::vector<unsigned char> buf(size);
    auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(buf.data());
    if (GetIpAddrTable(table, &size, FALSE) != NO_ERROR) return false;
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_IPADDRROW& row = table->table[i];
        if (row.dwAddr != addr.s_addr) continue;
        MIB_IFROW ifRow{};
        ifRow.dwIndex = row.dwIndex;
        if (GetIfEntry(&ifRow) != NO_ERROR || ifRow.dwType == IF_TYPE_SOFTWARE_LOOPBACK)
            return false;
        out.addr = addr;
        out.nIndex = row.dwIndex;
        out.nAddr = ntohl(row.dwAddr);
        out.nMask = ntohl(row.dwMask);
        if (ifRow.dwPhysAddrLen == 6) std::memcpy(out.byMac, ifRow.bPhysAddr, 6);
        return true;
    }
    return false;
}

namespace {

// Shared by AskLink and its detached threads; the shared_ptr keeps it alive for a thread that
// finishes after AskLink has returned.
struct Batch {
    std::mutex mtx;
    std::condition_variable cv;
    std::vector<NeighbourAnswer> answers;
    size_t nLeft = 0;
};

// SendARP blocks until a reply arrives or it gives up; mac is two ULONGs, so the six address bytes
// fit.
void Ask(std::shared_ptr<Batch> batch, size_t nAt, IPAddr dst, IPAddr src) {
    ULONG mac[2] = {};
    ULONG len = 6;
    DWORD rc = SendARP(dst, src, mac, &len);
    NeighbourAnswer a;
    if (rc == NO_ERROR && len == 6) {
        a.nState = NeighbourState::kTaken;
        std::memcpy(a.byMac, mac, 6);
    } else if (rc == ERROR_BAD_NET_NAME || rc == ERROR_GEN_FAILURE) {
        a.nState = NeighbourState::kFree;  // no ARP reply (the wording differs by version)
    }
    // Only the last thread to finish brings nLeft to zero, which wakes AskLink before the wait
    // runs out.
    std::lock_guard<std::mutex> lock(batch->mtx);
    batch->answers[nAt] = a;
    if (--batch->nLeft == 0) batch->cv.notify_all();
}

}  // namespace

void AskLink(const NeighbourAdapter& ad, const std::vector<in_addr>& vecTargets,
             const std::vector<size_t>& toAsk, uint32_t nWaitMs,
             std::vector<NeighbourAnswer>& answers) {
    auto batch = std::make_shared<Batch>();
    // Threads write into this copy and never into the caller's vector, so a thread that outlives
    // the wait cannot touch answers.
    batch->answers = answers;
    {
        std::lock_guard<std::mutex> lock(batch->mtx);
        batch->nLeft = toAsk.size();
    }
    for (size_t i : toAsk)
        std::thread(Ask, batch, i, vecTargets[i].s_addr, ad.addr.s_addr).detach();
    // Returns after nWaitMs or once every thread has written; the lock stays held through the copy
    // below, so no thread writes mid-copy.
    std::unique_lock<std::mutex> lock(batch->mtx);
    batch->cv.wait_for(lock, std::chrono::milliseconds(nWaitMs),
                       [&] { return batch->nLeft == 0; });
    // Only asked indexes are copied back; targets that SortTargets already answered keep their
    // values.
    for (size_t i : toAsk) answers[i] = batch->answers[i];
}

/*
 * Windows adapter source: reads IP Helper's adapter list and per-adapter DNS list through the
 * function pointers in m_api, both with TwoPass's size-then-fill pattern. Each IP_ADAPTER_INFO
 * becomes an AdapterRecord whose fixed-size char fields are cut at their first NUL or the array's
 * end. MakePlatformAdapterSource here ignores bEveryInterface.
 */
#include "netinfo/win_adapter_source.h"

#include <cstring>

namespace {

// Calls query(buffer, &size) the platform's way: first without a buffer to learn the
// size, then into a zero-filled heap block of that size. The block (or null) is handed to
// use when the second call succeeded; the query's result is returned.
template <class Query, class Use>
DWORD TwoPass(Query query, Use use) {
    ULONG size = 0;
    DWORD r = query(nullptr, &size);
    // A first call that succeeds without a buffer means nothing to list, reported as
    // ERROR_NO_DATA, which FillNetCardDetails treats as no adapter; other errors pass through.
    if (r != ERROR_BUFFER_OVERFLOW) return r == NO_ERROR ? ERROR_NO_DATA : r;
    HANDLE heap = GetProcessHeap();
    void* block = HeapAlloc(heap, HEAP_ZERO_MEMORY, size);
    if (block == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    // If the list grew since the first call, this fails again with the larger need, and use is
    // skipped.
    r = query(block, &size);
    if (r == NO_ERROR) use(block);
    // Freed right after use, so use must copy out everything it keeps.
    HeapFree(heap, 0, block);
    return r;
}

std::string Text(const IP_ADDR_STRING& a) {
    // strnlen stops at the array's size, so a field with no NUL still yields a bounded string.
    return std::string(a.IpAddress.String, strnlen(a.IpAddress.String, sizeof a.IpAddress.String));
}

std::string Mask(const IP_ADDR_STRING& a) {
    return std::string(a.IpMask.String, strnlen(a.IpMask.String, sizeof a.IpMask.String));
}

template <size_t N>
std::string Field(const char (&s)[N]) {
    return std::string(s, strnlen(s, N));
}

}  // namespace

IpHelperApi SystemIpHelperApi() { return {&GetAdaptersInfo, &GetPerAdapterInfo}; }

AdapterRecord RecordOf(const IP_ADAPTER_INFO& a) {
    AdapterRecord r;
    r.nAddressLength = a.AddressLength;
    // Both arrays are eight bytes long; AddressLength tells how many count.
    std::memcpy(r.byAddress, a.Address, sizeof r.byAddress);
    r.strAdapterName = Field(a.AdapterName);
    r.strDescription = Field(a.Description);
    r.strPrimaryWins = Text(a.PrimaryWinsServer);
    r.strSecondaryWins = Text(a.SecondaryWinsServer);
    r.nIndex = a.Index;
    r.nType = a.Type;
    r.bDhcpEnabled = a.DhcpEnabled;
    r.bHaveWins = a.HaveWins;
    r.tLeaseObtained = static_cast<int64_t>(a.LeaseObtained);
    r.tLeaseExpires = static_cast<int64_t>(a.LeaseExpires);
    r.strDhcpServer = Text(a.DhcpServer);
    if (a.CurrentIpAddress != nullptr) {
        r.bHaveCurrent = true;
        r.strCurrentIP = Text(*a.CurrentIpAddress);
        r.strCurrentMask = Mask(*a.CurrentIpAddress);
    }
    // The first entry is embedded in the adapter record, and Next links the rest.
    for (const IP_ADDR_STRING* p = &a.IpAddressList; p != nullptr; p = p->Next)
        r.vecIPMask.emplace_back(Text(*p), Mask(*p));
    for (const IP_ADDR_STRING* p = &a.GatewayList; p != nullptr; p = p->Next)
        r.vecGateway.push_back(Text(*p));
    return r;
}

int CWinAdapterSource::QueryAdapters(std::vector<AdapterRecord>& out) {
    auto query = [this](void* b, PULONG size) {
        return static_cast<DWORD>(m_api.pfnGetAdaptersInfo(static_cast<PIP_ADAPTER_INFO>(b), size));
    };
    // Records are appended; out is never cleared.
    return static_cast<int>(TwoPass(query, [&out](void* b) {
        for (auto* a = static_cast<const IP_ADAPTER_INFO*>(b); a != nullptr; a = a->Next)
            out.push_back(RecordOf(*a));
    }));
}

int CWinAdapterSource::QueryDns(uint32_t nIndex, std::vector<std::string>& out) {
    auto query = [this, nIndex](void* b, PULONG size) {
        return m_api.pfnGetPerAdapterInfo(nIndex, static_cast<PIP_PER_ADAPTER_INFO>(b), size);
    };
    // Each DNS server is one IP_ADDR_STRING, kept in IP Helper's order.
    return static_cast<int>(TwoPass(query, [&out](void* b) {
        const auto* info = static_cast<const IP_PER_ADAPTER_INFO*>(b);
        for (const IP_ADDR_STRING* p = &info->DnsServerList; p != nullptr; p = p->Next)
            out.push_back(Text(*p));
    }));
}

std::unique_ptr<IAdapterSource> MakePlatformAdapterSource(bool /*bEveryInterface*/) {
    return std::make_unique<CWinAdapterSource>();
}

/*
 * Turns an IAdapterSource's records into wide-text NetCardDetail records, then into NetCardEntry
 * values. FillNetCardDetails queries the adapter set afresh on each call and measures it in bytes
 * of NetCardDetail. GetNetCardList calls it once without a buffer to learn the size, then again
 * with that many details, and repeats when the set grew in between. Each detail's DNS list comes
 * from a separate QueryDns call by adapter index. The default constructor owns the platform
 * source; the other borrows the caller's, which must outlive this object.
 */
#include "netinfo/net_card_info.h"

#include <cstdio>
#include <cstring>

#include "base/text_conv.h"

// Sixteen wide characters hold the 12 digits and the terminator; a byte 0x0A prints as "0A".
std::wstring MacDigits(const uint8_t* byMac) {
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%02X%02X%02X%02X%02X%02X", byMac[0], byMac[1], byMac[2], byMac[3],
                  byMac[4], byMac[5]);
    return buf;
}

// Appends to the vectors rather than replacing them, so it expects a fresh detail.
int NetCardDetail::LoadFromAdapter(const AdapterRecord* pAdapter, IAdapterSource& source) {
    if (pAdapter == nullptr) return 0;
    const AdapterRecord& a = *pAdapter;
    nAddrLen = a.nAddressLength;
    // Copies all eight bytes whatever nAddrLen says; MacDigits then reads only the first six.
    std::memcpy(byMac, a.byAddress, sizeof byMac);
    strMac = MacDigits(byMac);
    strAdapterName = zv::AnsiToWide(a.strAdapterName);
    strDescription = zv::AnsiToWide(a.strDescription);
    strPrimaryWins = zv::AnsiToWide(a.strPrimaryWins);
    strSecondaryWins = zv::AnsiToWide(a.strSecondaryWins);
    nIndex = a.nIndex;
    nType = a.nType;
    bDhcpEnabled = a.bDhcpEnabled;
    bHaveWins = a.bHaveWins;
    tLeaseObtained = a.tLeaseObtained;
    tLeaseExpires = a.tLeaseExpires;
    strDhcpServer = zv::AnsiToWide(a.strDhcpServer);
    strCurrentIP = a.bHaveCurrent ? zv::AnsiToWide(a.strCurrentIP) : L"0.0.0.0";
    strCurrentMask = a.bHaveCurrent ? zv::AnsiToWide(a.strCurrentMask) : L"0.0.0.0";
    for (const auto& [ip, mask] : a.vecIPMask)
        vecIPMask.emplace_back(zv::AnsiToWide(ip), zv::AnsiToWide(mask));
    for (const std::string& gw : a.vecGateway) vecGateway.push_back(zv::AnsiToWide(gw));
    std::vector<std::string> dns;
    // nIndex must already be set here; on a DNS failure every other field stays filled but vecDns
    // stays empty.
    if (source.QueryDns(nIndex, dns) != 0) return 0;
    for (const std::string& d : dns) vecDns.push_back(zv::AnsiToWide(d));
    return 1;
}

CNetCardInfo::CNetCardInfo() : m_pOwned(MakePlatformAdapterSource()), m_pSource(m_pOwned.get()) {}

CNetCardInfo::CNetCardInfo(IAdapterSource& source) : m_pSource(&source) {}

CNetCardInfo::~CNetCardInfo() = default;

int CNetCardInfo::FillNetCardDetails(NetCardDetail* pDetails, size_t nCapacity, size_t* pNeeded) {
    std::vector<AdapterRecord> adapters;
    int nQuery = m_pSource->QueryAdapters(adapters);
    if (nQuery != 0) adapters.clear();  // a failed query counts as no adapter
    // Three adapters need 3 * sizeof(NetCardDetail) bytes; none needs 0, so an empty buffer of
    // capacity 0 passes and 0 comes back.
    size_t nNeeded = adapters.size() * sizeof(NetCardDetail);
    if (pNeeded != nullptr) *pNeeded = nNeeded;
    if (nCapacity < nNeeded) return ERROR_INSUFFICIENT_BUFFER;
    for (size_t i = 0; i < adapters.size(); ++i)
        pDetails[i].LoadFromAdapter(&adapters[i], *m_pSource);
    return 0;
}

namespace {

// Keeps only the first address and mask, the first gateway and the first two DNS servers.
NetCardEntry EntryOf(const NetCardDetail& d) {
    NetCardEntry e;
    e.nAddrLen = static_cast<int32_t>(d.nAddrLen);
    e.strMac = d.strMac;
    e.strDesc = d.strDescription;
    if (!d.vecIPMask.empty()) {
        e.strIP = d.vecIPMask[0].first;
        e.strMask = d.vecIPMask[0].second;
    }
    if (!d.vecGateway.empty()) e.strGateway = d.vecGateway[0];
    if (!d.vecDns.empty()) e.strDns1 = d.vecDns[0];
    if (d.vecDns.size() > 1) e.strDns2 = d.vecDns[1];
    return e;
}

// Adapters that come and go between the sizing pass and the fill pass would otherwise
// leave blank entries; a few more sizing rounds settle on one adapter set.
constexpr int kFillRounds = 4;

}  // namespace

int CNetCardInfo::GetNetCardList(std::vector<NetCardEntry>& vecOut) {
    for (int round = 0; round < kFillRounds; ++round) {
        size_t nNeeded = 0;
        // Any adapter makes the empty first call report 122; 0 here means no adapter, so the loop
        // stops.
        if (FillNetCardDetails(nullptr, 0, &nNeeded) != ERROR_INSUFFICIENT_BUFFER) break;
        std::vector<NetCardDetail> details(nNeeded / sizeof(NetCardDetail));
        size_t nFilled = 0;
        if (FillNetCardDetails(details.data(), nNeeded, &nFilled) != 0) continue;  // it grew
        // It may have shrunk: only the details the fill pass reached are adapters.
        size_t nCount = nFilled / sizeof(NetCardDetail);
        // Three adapters at sizing and two at filling give nCount 2, and the third detail stays
        // default.
        if (nCount == 0) break;
        for (size_t i = 0; i < nCount; ++i) vecOut.push_back(EntryOf(details[i]));
        return 1;
    }
    // Standard error: standard output may be carrying a command's JSON or list.
    std::fputs("No Network Adapters Found on System.\r\n", stderr);
    // Reached when no adapter was found or four rounds never settled.
    return 0;
}

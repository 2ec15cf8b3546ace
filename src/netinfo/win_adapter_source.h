// The Windows adapter source: the IP Helper adapter list (GetAdaptersInfo) and each
// adapter's DNS servers (GetPerAdapterInfo), each asked twice: once for the size, then
// into a zero-filled process-heap buffer of that size.
#pragma once
// winsock2.h must come before every other Windows header.
// clang-format off
#include <winsock2.h>
#include <iphlpapi.h>
// clang-format on

#include "netinfo/net_card_info.h"

// The two IP Helper calls, replaceable so that tests can play the platform's part.
struct IpHelperApi {
    ULONG(WINAPI* pfnGetAdaptersInfo)(PIP_ADAPTER_INFO, PULONG);
    DWORD(WINAPI* pfnGetPerAdapterInfo)(ULONG, PIP_PER_ADAPTER_INFO, PULONG);
};

// The system's own functions.
IpHelperApi SystemIpHelperApi();

class CWinAdapterSource : public IAdapterSource {
public:
    CWinAdapterSource() : m_api(SystemIpHelperApi()) {}
    explicit CWinAdapterSource(IpHelperApi api) : m_api(api) {}
    int QueryAdapters(std::vector<AdapterRecord>& out) override;
    int QueryDns(uint32_t nIndex, std::vector<std::string>& out) override;

private:
    IpHelperApi m_api;
};

// One platform record as the shared code sees it.
AdapterRecord RecordOf(const IP_ADAPTER_INFO& a);

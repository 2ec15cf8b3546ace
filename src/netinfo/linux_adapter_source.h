// The Linux adapter source: the interfaces the kernel reports, from netlink (links, IPv4
// addresses, routes) and sysfs, listed as a user picks an adapter: no loopback, no
// bridge or bond port without an address of its own; up with IPv4 first, then the rest,
// each group in kernel order. DNS servers per link where the system keeps them
// (systemd-resolved, systemd-networkd, NetworkManager's leases), else the upstream
// servers of the whole system, else resolv.conf; never a loopback (local stub) server.
#pragma once
#include <string>

#include "netinfo/net_card_info.h"

struct LinuxSourcePaths {
    std::string strSysClassNet = "/sys/class/net";
    // Per link, named by interface index ("SERVERS=", "DNS=" lines).
    std::string strResolvedLinks = "/run/systemd/resolve/netif";
    std::string strNetworkdLinks = "/run/systemd/netif/links";
    std::string strNetworkdLeases = "/run/systemd/netif/leases";
    // NetworkManager's DHCP leases, "internal-<connection>-<interface>.lease".
    std::string strNmLeases = "/var/lib/NetworkManager";
    // The whole system's upstream servers, behind a local stub.
    std::string strResolvedUpstream = "/run/systemd/resolve/resolv.conf";
    std::string strNmUpstream = "/run/NetworkManager/no-stub-resolv.conf";
    std::string strResolvConf = "/etc/resolv.conf";
};

class CLinuxAdapterSource : public IAdapterSource {
public:
    CLinuxAdapterSource() = default;
    explicit CLinuxAdapterSource(LinuxSourcePaths paths) : m_paths(std::move(paths)) {}
    int QueryAdapters(std::vector<AdapterRecord>& out) override;
    int QueryDns(uint32_t nIndex, std::vector<std::string>& out) override;

    // Every interface in kernel order, loopback and ports included (to look up any local
    // address, not to offer a choice).
    bool m_bEveryInterface = false;

private:
    LinuxSourcePaths m_paths;
};

// The IPv4 servers of one line of server texts as systemd-resolved writes them
// ("1.1.1.1 9.9.9.9#dns.quad9.net 8.8.8.8:53 fe80::1%2"); other families are left out.
std::vector<std::string> ParseResolvedServers(const std::string& strLine);
// The IPv4 nameservers of a resolv.conf text, in file order.
std::vector<std::string> ParseResolvConf(const std::string& strText);

// The IP Helper adapter source: a fake of GetAdaptersInfo / GetPerAdapterInfo that keeps
// the platform's size protocol, and, where the test command gave this namespace an
// adapter, the system's own functions under Wine.
#include "netinfo/win_adapter_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct FakeAdapter {
    std::string name, desc;
    DWORD index = 0;
    std::vector<uint8_t> mac;
    std::vector<std::pair<std::string, std::string>> ips;  // (address, mask)
    std::vector<std::string> gateways;
    bool current = true;
};

// The fake platform: the adapter set, the DNS lists by index, and what was asked.
struct FakePlatform {
    std::vector<FakeAdapter> adapters;
    std::map<DWORD, std::vector<std::string>> dns;     // a missing index fails the query
    std::vector<std::pair<bool, ULONG>> adapterCalls;  // (had a buffer, size passed)
    bool zeroedBuffer = true;
};
FakePlatform g_fake;

// Copies text into a zero-filled fixed field, leaving room for the terminator.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

void SetAddr(IP_ADDR_STRING& s, const std::string& ip, const std::string& mask) {
    Put(s.IpAddress.String, ip);
    Put(s.IpMask.String, mask);
}

// Lays a list out in the caller's buffer the way the platform does: the head entry in
// the record, further entries after all records, linked by pointers.
ULONG WINAPI FakeGetAdaptersInfo(PIP_ADAPTER_INFO buf, PULONG size) {
    g_fake.adapterCalls.emplace_back(buf != nullptr, *size);
    if (g_fake.adapters.empty()) return ERROR_NO_DATA;
    size_t extra = 0;
    for (const FakeAdapter& a : g_fake.adapters)
        extra += (a.ips.size() > 1 ? a.ips.size() - 1 : 0) +
                 (a.gateways.size() > 1 ? a.gateways.size() - 1 : 0) + (a.current ? 1 : 0);
    ULONG need = static_cast<ULONG>(g_fake.adapters.size() * sizeof(IP_ADAPTER_INFO) +
                                    extra * sizeof(IP_ADDR_STRING));
    if (buf == nullptr || *size < need) {
        *size = need;
        return ERROR_BUFFER_OVERFLOW;
    }
    for (size_t i = 0; i < *size; ++i)
        if (reinterpret_cast<const uint8_t*>(buf)[i] != 0) g_fake.zeroedBuffer = false;
    auto* recs = buf;
    auto* pool = reinterpret_cast<IP_ADDR_STRING*>(recs + g_fake.adapters.size());
    auto chain = [&pool](IP_ADDR_STRING& head, const auto& items, auto set) {
        IP_ADDR_STRING* prev = nullptr;
        for (size_t k = 0; k < items.size(); ++k) {
            IP_ADDR_STRING* cur = k == 0 ? &head : pool++;
            set(*cur, items[k]);
            if (prev) prev->Next = cur;
            prev = cur;
        }
    };
    for (size_t i = 0; i < g_fake.adapters.size(); ++i) {
        const FakeAdapter& a = g_fake.adapters[i];
        IP_ADAPTER_INFO& r = recs[i];
        r.Next = i + 1 < g_fake.adapters.size() ? &recs[i + 1] : nullptr;
        Put(r.AdapterName, a.name);
        Put(r.Description, a.desc);
        r.AddressLength = static_cast<UINT>(a.mac.size());
        std::memcpy(r.Address, a.mac.data(), a.mac.size());
        r.Index = a.index;
        r.Type = MIB_IF_TYPE_ETHERNET;
        chain(r.IpAddressList, a.ips,
              [](IP_ADDR_STRING& s, const auto& p) { SetAddr(s, p.first, p.second); });
        chain(r.GatewayList, a.gateways,
              [](IP_ADDR_STRING& s, const std::string& g) { SetAddr(s, g, "255.255.255.255"); });
        if (a.current && !a.ips.empty()) {
            r.CurrentIpAddress = pool++;
            SetAddr(*r.CurrentIpAddress, a.ips[0].first, a.ips[0].second);
        }
    }
    return NO_ERROR;
}

DWORD WINAPI FakeGetPerAdapterInfo(ULONG index, PIP_PER_ADAPTER_INFO buf, PULONG size) {
    auto it = g_fake.dns.find(index);
    if (it == g_fake.dns.end()) return ERROR_NOT_SUPPORTED;
    size_t n = it->second.size();
    ULONG need = static_cast<ULONG>(sizeof(IP_PER_ADAPTER_INFO) +
                                    (n > 1 ? n - 1 : 0) * sizeof(IP_ADDR_STRING));
    if (buf == nullptr || *size < need) {
        *size = need;
        return ERROR_BUFFER_OVERFLOW;
    }
    auto* pool = reinterpret_cast<IP_ADDR_STRING*>(buf + 1);
    IP_ADDR_STRING* prev = nullptr;
    for (size_t k = 0; k < n; ++k) {
        IP_ADDR_STRING* cur = k == 0 ? &buf->DnsServerList : pool++;
        SetAddr(*cur, it->second[k], "");
        if (prev) prev->Next = cur;
        prev = cur;
    }
    return NO_ERROR;
}

class WinAdapterSourceTest : public ::testing::Test {
protected:
    void SetUp() override { g_fake = FakePlatform{}; }
    CWinAdapterSource source{IpHelperApi{&FakeGetAdaptersInfo, &FakeGetPerAdapterInfo}};
};

TEST_F(WinAdapterSourceTest, ListsEveryAdapterWithFirstAddressGatewayAndDns) {
    g_fake.adapters = {
        {"{A}",
         "Ethernet One",
         7,
         {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},
         {{"192.168.1.20", "255.255.255.0"}, {"10.0.0.5", "255.0.0.0"}},
         {"192.168.1.1", "192.168.1.254"}},
        {"{B}", "No Address", 9, {0xAB, 0xCD}, {{"0.0.0.0", "0.0.0.0"}}, {""}, false},
    };
    g_fake.dns = {{7, {"192.168.1.1"}}};  // adapter 9's DNS query fails

    std::vector<NetCardEntry> list;
    ASSERT_EQ(CNetCardInfo(source).GetNetCardList(list), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].strDesc, L"Ethernet One");
    EXPECT_EQ(list[0].strMac, L"001A2B3C4D5E");
    EXPECT_EQ(list[0].nAddrLen, 6);
    EXPECT_EQ(list[0].strIP, L"192.168.1.20");
    EXPECT_EQ(list[0].strMask, L"255.255.255.0");
    EXPECT_EQ(list[0].strGateway, L"192.168.1.1");
    EXPECT_EQ(list[0].strDns1, L"192.168.1.1");
    EXPECT_EQ(list[0].strDns2, L"");
    // Listed all the same: a short hardware address, address 0.0.0.0, no DNS.
    EXPECT_EQ(list[1].strMac, L"ABCD00000000");
    EXPECT_EQ(list[1].nAddrLen, 2);
    EXPECT_EQ(list[1].strIP, L"0.0.0.0");
    EXPECT_EQ(list[1].strDns1, L"");
}

TEST_F(WinAdapterSourceTest, AsksForTheSizeFirstThenFillsAZeroedBufferOfThatSize) {
    g_fake.adapters = {{"{A}", "One", 3, {1, 2, 3, 4, 5, 6}, {{"10.1.1.1", "255.0.0.0"}}, {}}};
    std::vector<AdapterRecord> out;
    ASSERT_EQ(source.QueryAdapters(out), 0);
    ASSERT_EQ(g_fake.adapterCalls.size(), 2u);
    EXPECT_FALSE(g_fake.adapterCalls[0].first);
    EXPECT_TRUE(g_fake.adapterCalls[1].first);
    EXPECT_GE(g_fake.adapterCalls[1].second, sizeof(IP_ADAPTER_INFO));
    EXPECT_TRUE(g_fake.zeroedBuffer);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].bHaveCurrent);
    EXPECT_EQ(out[0].strCurrentIP, "10.1.1.1");
    EXPECT_TRUE(out[0].vecGateway.size() == 1 && out[0].vecGateway[0].empty());
}

TEST_F(WinAdapterSourceTest, TwoDnsServersInPlatformOrder) {
    g_fake.adapters = {{"{A}", "One", 4, {1, 2, 3, 4, 5, 6}, {{"10.1.1.1", "255.0.0.0"}}, {}}};
    g_fake.dns = {{4, {"10.1.1.53", "10.1.1.54", "10.1.1.55"}}};
    std::vector<NetCardEntry> list;
    ASSERT_EQ(CNetCardInfo(source).GetNetCardList(list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].strDns1, L"10.1.1.53");
    EXPECT_EQ(list[0].strDns2, L"10.1.1.54");
}

TEST_F(WinAdapterSourceTest, NoAdapterAppendsNothing) {
    std::vector<NetCardEntry> list(1);
    EXPECT_EQ(CNetCardInfo(source).GetNetCardList(list), 0);
    EXPECT_EQ(list.size(), 1u);
}

// The system's IP Helper under Wine, in the namespace the test command set up with one
// adapter of known address and MAC (Wine, like Windows, does not list loopback).
TEST(SystemIpHelper, ListsTheNamespacesAdapter) {
    const char* ip = std::getenv("ZARVON_TEST_ADAPTER_IP");
    const char* mac = std::getenv("ZARVON_TEST_ADAPTER_MAC");
    if (ip == nullptr || mac == nullptr) GTEST_SKIP() << "no test adapter given";
    std::vector<NetCardEntry> list;
    ASSERT_EQ(CNetCardInfo().GetNetCardList(list), 1);
    bool found = false;
    for (const NetCardEntry& e : list) {
        if (e.strIP != std::wstring(ip, ip + std::strlen(ip))) continue;
        found = true;
        EXPECT_EQ(e.strMac, std::wstring(mac, mac + std::strlen(mac)));
        EXPECT_EQ(e.strMask, L"255.255.255.0");
        EXPECT_EQ(e.nAddrLen, 6);
    }
    EXPECT_TRUE(found);
}

}  // namespace

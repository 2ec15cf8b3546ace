// The search engine on Winsock under Wine: the listener's wait that a stop ends, and one
// search round trip against a responder socket of the test on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "base/socket_io.h"
#include "discovery/search_engine.h"

namespace {

struct Sockets {
    Sockets() { EXPECT_EQ(zv::StartSockets(), 0); }
    ~Sockets() { zv::StopSockets(); }
};

zv::socket_t UdpOn(uint32_t addr, uint16_t port) {
    zv::socket_t s = zv::OpenUdpSocket();
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(addr);
    a.sin_port = htons(port);
    if (s != zv::kNoSocket && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        zv::CloseSocket(s);
        return zv::kNoSocket;
    }
    return s;
}

TEST(SocketWaiter, WakeEndsAWaitAndADatagramMakesItReadable) {
    Sockets ws;
    zv::CSocketWaiter waiter;
    zv::socket_t s = UdpOn(INADDR_LOOPBACK, 0);
    ASSERT_NE(s, zv::kNoSocket);

    // Without the wake this wait would last a minute and report a time-out.
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        waiter.Wake();
    });
    int r = waiter.Wait(s, 60000);
    waker.join();
    EXPECT_EQ(r, zv::CSocketWaiter::kWoken);

    // A wake that came first ends the next wait at once; it is consumed by it.
    waiter.Wake();
    EXPECT_EQ(waiter.Wait(s, 60000), zv::CSocketWaiter::kWoken);
    EXPECT_EQ(waiter.Wait(s, 10), zv::CSocketWaiter::kTimeout);

    sockaddr_in self{};
    int len = sizeof self;
    getsockname(s, reinterpret_cast<sockaddr*>(&self), &len);
    ASSERT_EQ(zv::SendDatagramTo(s, "abc", 3, self), 3);
    EXPECT_EQ(waiter.Wait(s, 60000), zv::CSocketWaiter::kReadable);
    EXPECT_EQ(zv::PendingBytes(s), 3);
    char buf[2];
    EXPECT_EQ(zv::ReceiveDatagram(s, buf, sizeof buf), -1);  // longer than the buffer
    zv::CloseSocket(s);
}

struct Found {
    std::mutex mu;
    std::vector<CameraEntry> entries;
    static void Callback(int32_t nEvent, void* pData, void* pUser) {
        auto* self = static_cast<Found*>(pUser);
        if (nEvent != SEARCH_EVENT_FOUND || self == nullptr) return;
        std::lock_guard<std::mutex> lk(self->mu);
        self->entries.push_back(*static_cast<CameraEntry*>(pData));
    }
    size_t Count() {
        std::lock_guard<std::mutex> lk(mu);
        return entries.size();
    }
};

TEST(WinsockEngine, SearchRequestIsAnsweredAndTheListenerStops) {
    Sockets ws;
    zv::socket_t cam = UdpOn(INADDR_ANY, DISCOVERY_CAMERA_PORT);
    ASSERT_NE(cam, zv::kNoSocket);
    zv::SetSocketTimeoutMs(cam, SO_RCVTIMEO, 20000);

    Found found;
    COstrel engine;
    engine.SetBindIPAddr(L"127.0.0.1");
    ASSERT_EQ(engine.OpenListenThread(&Found::Callback, &found), 1);
    ASSERT_EQ(engine.SearchOnce(), 0);

    // The camera's side: the 4-byte request in, a search reply back to where it came from.
    uint8_t req[64];
    sockaddr_in from{};
    int fromLen = sizeof from;
    int n = ::recvfrom(cam, reinterpret_cast<char*>(req), sizeof req, 0,
                       reinterpret_cast<sockaddr*>(&from), &fromLen);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(std::vector<uint8_t>(req, req + 4), (std::vector<uint8_t>{0x44, 0x48, 0x01, 0x01}));
    EXPECT_EQ(ntohs(from.sin_port), DISCOVERY_PC_PORT);

    uint8_t reply[4 + sizeof(CameraParams) + sizeof(CameraExtra)] = {0x44, 0x48, 0x01, 0x08};
    CameraParams p{};
    std::strcpy(p.szIP, "127.0.10.9");
    std::strcpy(p.szVersion, "1.7.20.0");
    std::strcpy(p.szName, "Gate");
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::memcpy(p.byMacAddr, mac, 6);
    std::memcpy(reply + 4, &p, sizeof p);
    ASSERT_EQ(zv::SendDatagramTo(cam, reply, sizeof reply, from), static_cast<long>(sizeof reply));

    for (int i = 0; i < 2000 && found.Count() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    engine.m_pUser = nullptr;
    engine.CloseListenThread();
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_STREQ(found.entries[0].params.szName, "Gate");
    EXPECT_EQ(std::memcmp(found.entries[0].params.byMacAddr, mac, 6), 0);
    EXPECT_EQ(found.entries[0].nMode, 4);  // 1.7.20.x: "G"
    EXPECT_EQ(engine.m_sock.load(), zv::kNoSocket);
    zv::CloseSocket(cam);
}

}  // namespace

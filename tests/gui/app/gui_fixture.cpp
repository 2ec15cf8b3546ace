/*
 * Implements the shared window-test helpers. Loopback is set through interface-flag ioctls on a
 * datagram socket, and adapters are built from the test's pairs. The boxes are counted by text,
 * the event loop is pumped until a deadline, and a simulated fleet is created and torn down.
 */
#include "gui_fixture.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <cstring>

bool SetLoopbackUp(bool bUp) {
    // Reads the flags of "lo", sets or clears IFF_UP, and writes them back. It returns false if
    // the socket, the read or the write fails.
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    if (ok) {
        if (bUp)
            ifr.ifr_flags |= IFF_UP;
        else
            ifr.ifr_flags &= ~IFF_UP;
        ok = ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    }
    ::close(s);
    return ok;
}

bool EnterPrivateNetworkNamespace() {
    // Fails when unsharing is not permitted. A new namespace starts with loopback down, so it is
    // brought up here.
    if (::unshare(CLONE_NEWNET) != 0) return false;
    return SetLoopbackUp(true);
}

AdapterRecord FakeAdapterRecord(uint32_t nIndex, const std::string& strName,
                                const std::string& strDescription, const std::string& strIP,
                                const std::string& strMask, const std::string& strGateway,
                                uint32_t nType) {
    AdapterRecord r;
    r.strAdapterName = strName;
    r.strDescription = strDescription;
    r.bHaveCurrent = true;
    r.strCurrentIP = strIP;
    r.strCurrentMask = strMask;
    r.nIndex = nIndex;
    r.nType = nType;
    r.vecIPMask = {{strIP, strMask}};
    r.vecGateway = {strGateway};
    // Only the last address byte varies, set to the index truncated to 8 bits, so each adapter
    // gets a distinct address.
    r.byAddress[5] = static_cast<uint8_t>(nIndex);
    r.nAddressLength = 6;
    return r;
}

int CFakeAdapters::QueryAdapters(std::vector<AdapterRecord>& out) {
    uint32_t index = 1;
    // Indices start at 1 in the order of m_cards, and every card gets the same mask, the same
    // gateway and type 24. Records are appended to out, which is not cleared first.
    for (const auto& [desc, ip] : m_cards) {
        out.push_back(
            FakeAdapterRecord(index, "{" + desc + "}", desc, ip, "255.0.0.0", "127.0.0.254", 24));
        ++index;
    }
    return 0;
}

int CFakeAdapters::QueryDns(uint32_t, std::vector<std::string>& out) {
    out = {"127.0.0.53", "127.0.0.54"};
    return 0;
}

int CRecordingBoxes::Count(const std::wstring& text) const {
    int n = 0;
    for (const RecordedBox& b : m_boxes) n += b.text == QString::fromStdWString(text);
    return n;
}

bool WaitUntil(const std::function<bool()>& pred, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        // Past the deadline, pred is tested once more, so a condition met during the last pump
        // still counts.
        if (std::chrono::steady_clock::now() > end) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

void Pump(int ms) {
    // The predicate never holds, so this always waits the full ms.
    WaitUntil([] { return false; }, ms);
}

SimFleet::SimFleet(size_t n) : cams(camsim::MakeFleet(n)) {
    for (const camsim::SimCamera& c : cams) fleet.Add(c);
    responder = std::make_unique<camsim::DiscoveryResponder>(fleet);
    // The responder answers from the moment the fleet is built, and the destructor stops it before
    // the members go.
    responder->Start("0.0.0.0", 8600);
}

SimFleet::~SimFleet() { responder->Stop(); }

void SimFleet::SetSilent(size_t i, bool bSilent) {
    // Changes go through fleet, which the responder was built on; cams keeps the values as they
    // were made.
    fleet.With([&](std::vector<camsim::SimCamera>& v) { v[i].silent = bSilent; });
}

void SimFleet::Rename(size_t i, const std::string& name) {
    fleet.With([&](std::vector<camsim::SimCamera>& v) { v[i].name = name; });
}

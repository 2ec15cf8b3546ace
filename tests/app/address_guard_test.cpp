// The check that no camera is moved onto an address a device on the link answers for,
// with a fake of the link: One Key Set's plan passing such addresses over, many cameras
// checked in one batch, and a typed address refused naming the MAC that answered.
#include "app/address_guard.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "camlist/camera_list.h"
#include "i18n/string_table.h"

namespace {

const uint8_t kPrinterMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

std::string Text(in_addr a) {
    char buf[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

// The link as a table: what answers at which address; any other address is free unless
// bUnknown. Keeps every batch it was asked.
struct FakeLink {
    std::map<std::string, NeighbourState> answers;
    NeighbourState nOther = NeighbourState::kFree;
    std::vector<std::vector<std::string>> batches;
    std::string strAdapter;

    NeighbourChecker Checker() {
        return [this](in_addr adapter, const std::vector<in_addr>& targets) {
            strAdapter = Text(adapter);
            std::vector<std::string> batch;
            std::vector<NeighbourAnswer> out;
            for (in_addr t : targets) {
                batch.push_back(Text(t));
                auto it = answers.find(Text(t));
                NeighbourAnswer a;
                a.nState = it == answers.end() ? nOther : it->second;
                if (a.nState == NeighbourState::kTaken) std::memcpy(a.byMac, kPrinterMac, 6);
                out.push_back(a);
            }
            batches.push_back(batch);
            return out;
        };
    }
};

CameraEntry Camera(const char* ip, uint8_t nMacLast) {
    CameraEntry e{};
    std::strcpy(e.params.szIP, ip);
    std::strcpy(e.params.szMask, "255.255.255.0");
    std::strcpy(e.params.szGateway, "192.168.1.1");
    const uint8_t mac[6] = {0x02, 0x5A, 0x56, 0, 0, nMacLast};
    std::memcpy(e.params.byMacAddr, mac, 6);
    e.params.nHttpPort = 80;
    return e;
}

NetCardEntry Card() {
    NetCardEntry c;
    c.strIP = L"10.0.0.5";
    c.strMask = L"255.255.255.0";
    c.strGateway = L"10.0.0.1";
    c.strDns1 = L"10.0.0.2";
    return c;
}

bool Contains(const std::vector<std::wstring>& notes, const std::wstring& part) {
    for (const std::wstring& n : notes)
        if (n.find(part) != std::wstring::npos) return true;
    return false;
}

TEST(AddressGuard, OneKeyPassesOverAddressesADeviceAnswers) {
    SetLanguage(0);
    // The box camera's rule address is 10.0.0.10; the two after it answer too.
    FakeLink link;
    for (const char* ip : {"10.0.0.10", "10.0.0.11"}) link.answers[ip] = NeighbourState::kTaken;
    const CameraEntry cam = Camera("192.168.1.10", 10);
    GuardedPlan g = PlanGuardedOneKey(cam, Card(), {cam}, link.Checker());
    ASSERT_EQ(g.nPlan, ONEKEY_PLANNED);
    EXPECT_EQ(g.plan.strRuleIP, L"10.0.0.10");
    EXPECT_EQ(g.plan.plan.strIP, L"10.0.0.12");
    EXPECT_TRUE(g.plan.bProposed);
    EXPECT_FALSE(g.bUnchecked);
    ASSERT_EQ(g.vecSkipped.size(), 2u);
    EXPECT_EQ(g.vecSkipped[0], std::make_pair(std::wstring(L"10.0.0.10"), MacText(kPrinterMac)));
    EXPECT_EQ(g.vecSkipped[1].first, L"10.0.0.11");
    // One batch from the adapter: the rule's address with its spares.
    ASSERT_EQ(link.batches.size(), 1u);
    EXPECT_EQ(link.strAdapter, "10.0.0.5");
    EXPECT_EQ(link.batches[0], (std::vector<std::string>{"10.0.0.10", "10.0.0.11", "10.0.0.12",
                                                         "10.0.0.13", "10.0.0.14"}));
    std::vector<std::wstring> notes = GuardedPlanNotes(g);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(Contains(notes, L"10.0.0.10 is in use by the device 00:11:22:33:44:55"));

    // A run of answering addresses longer than the spares: one more batch past it.
    FakeLink crowded;
    for (int i = 10; i <= 16; ++i) crowded.answers["10.0.0." + std::to_string(i)] = NeighbourState::kTaken;
    g = PlanGuardedOneKey(cam, Card(), {cam}, crowded.Checker());
    EXPECT_EQ(g.plan.plan.strIP, L"10.0.0.17");
    EXPECT_EQ(g.vecSkipped.size(), 7u);
    EXPECT_EQ(crowded.batches.size(), 2u);
}

TEST(AddressGuard, AnAddressThatCannotBeCheckedIsKeptAndSaidSo) {
    SetLanguage(0);
    FakeLink link;
    link.nOther = NeighbourState::kUnknown;
    const CameraEntry cam = Camera("192.168.1.10", 10);
    GuardedPlan g = PlanGuardedOneKey(cam, Card(), {cam}, link.Checker());
    ASSERT_EQ(g.nPlan, ONEKEY_PLANNED);
    EXPECT_EQ(g.plan.plan.strIP, L"10.0.0.10");
    EXPECT_FALSE(g.plan.bProposed);
    EXPECT_TRUE(g.bUnchecked);
    EXPECT_EQ(GuardedPlanNotes(g),
              std::vector<std::wstring>{L"Whether 10.0.0.10 is free on the network could not be checked."});
    // Nothing to plan in: nothing asked.
    NetCardEntry none;
    EXPECT_EQ(PlanGuardedOneKey(cam, none, {cam}, link.Checker()).nPlan, ONEKEY_NO_SUBNET);
    EXPECT_EQ(link.batches.size(), 1u);
}

TEST(AddressGuard, ManyCamerasAreCheckedInOneBatch) {
    // Fifty box cameras at one address all want 10.0.0.10 onwards; a printer sits at .30.
    FakeLink link;
    link.answers["10.0.0.30"] = NeighbourState::kTaken;
    std::vector<CameraEntry> cams;
    for (int i = 0; i < 50; ++i) cams.push_back(Camera("192.168.1.10", uint8_t(i)));
    std::optional<AddressSpace> space = SpaceOf(Card());
    ASSERT_TRUE(space);
    TakeCameraAddresses(*space, cams, nullptr);
    std::vector<GuardedPlan> plans = PlanGuardedOneKeySets(cams, Card(), *space, link.Checker());
    ASSERT_EQ(plans.size(), cams.size());
    EXPECT_EQ(link.batches.size(), 1u);
    std::set<std::wstring> given;
    size_t nSkipped = 0;
    for (const GuardedPlan& g : plans) {
        ASSERT_EQ(g.nPlan, ONEKEY_PLANNED);
        EXPECT_FALSE(g.bUnchecked) << g.plan.plan.strIP;
        EXPECT_NE(g.plan.plan.strIP, L"10.0.0.30");
        EXPECT_TRUE(given.insert(g.plan.plan.strIP).second) << g.plan.plan.strIP << " given twice";
        nSkipped += g.vecSkipped.size();
    }
    EXPECT_EQ(*given.rbegin(), L"10.0.0.60");  // .10-.60 less the printer
    EXPECT_GE(nSkipped, 1u);
}

TEST(AddressGuard, ATypedAddressIsRefusedWhenAnotherDeviceAnswers) {
    SetLanguage(0);
    const CameraEntry cam = Camera("10.0.0.40", 0x40);
    uint8_t ownMac[6];
    std::memcpy(ownMac, cam.params.byMacAddr, 6);
    const struct {
        const wchar_t* ip;
        NeighbourState state;
        bool bOwnMac;
        bool bAllowed;
        const wchar_t* note;  // part of the note; null: none
        size_t nAsked;
    } kCases[] = {
        {L"10.0.0.30", NeighbourState::kTaken, false, false,
         L"10.0.0.30 is in use by the device 00:11:22:33:44:55 on the network; the camera was "
         L"not changed.",
         1},
        {L"10.0.0.30", NeighbourState::kTaken, true, true, nullptr, 1},  // the camera itself
        {L"10.0.0.30", NeighbourState::kFree, false, true, nullptr, 1},
        {L"10.0.0.30", NeighbourState::kUnknown, false, true,
         L"Whether 10.0.0.30 is free on the network could not be checked; going on.", 1},
        {L"10.0.0.40", NeighbourState::kTaken, false, true, nullptr, 0},  // unchanged
    };
    for (const auto& c : kCases) {
        size_t nAsked = 0;
        NeighbourChecker check = [&](in_addr, const std::vector<in_addr>& targets) {
            ++nAsked;
            std::vector<NeighbourAnswer> out(targets.size());
            for (NeighbourAnswer& a : out) {
                a.nState = c.state;
                std::memcpy(a.byMac, c.bOwnMac ? ownMac : kPrinterMac, 6);
            }
            return out;
        };
        AddressVerdict v = CheckNewAddress(cam, c.ip, Card(), check);
        EXPECT_EQ(v.bAllowed, c.bAllowed) << c.ip;
        EXPECT_EQ(v.strNote, c.note ? c.note : L"") << c.ip;
        EXPECT_EQ(nAsked, c.nAsked) << c.ip;
    }
}

}  // namespace

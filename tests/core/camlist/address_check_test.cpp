#include "camlist/address_check.h"

#include <gtest/gtest.h>

#include "camera_fixture.h"

namespace {

NetCardEntry Adapter(const wchar_t* ip, const wchar_t* mask = L"255.255.255.0",
                     const wchar_t* gw = L"192.168.1.1") {
    NetCardEntry card;
    card.strIP = ip;
    card.strMask = mask;
    card.strGateway = gw;
    card.strDns1 = L"192.168.1.2";
    return card;
}

TEST(Ipv4Text, DottedDecimal) { EXPECT_EQ(Ipv4Text(0xC0A80138u), L"192.168.1.56"); }

TEST(FlagCameras, OutsideSubnetAndSharedAddresses) {
    std::vector<CameraEntry> cams = {
        MakeCamera(1, "192.168.1.20"),                                  // fine
        MakeCamera(2, "192.168.0.100"),                                 // outside, shares with 3
        MakeCamera(3, "192.168.0.100"), MakeCamera(4, "192.168.1.10"),  // the PC's own address
        MakeCamera(5, "garbage"),                                       // cannot be reached at all
    };
    std::vector<CameraFlags> f = FlagCameras(cams, Adapter(L"192.168.1.10"));
    const CameraFlags want[] = {
        {false, false}, {true, true}, {true, true}, {false, true}, {true, false}};
    ASSERT_EQ(f.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(f[i], want[i]) << i;

    // A wider mask takes 192.168.0.x in; an adapter without an address flags no subnet.
    f = FlagCameras(cams, Adapter(L"192.168.1.10", L"255.255.0.0"));
    EXPECT_FALSE(f[1].bOutsideSubnet);
    f = FlagCameras(cams, Adapter(L"", L""));
    for (const CameraFlags& x : f) EXPECT_FALSE(x.bOutsideSubnet);
    EXPECT_TRUE(f[1].bAddressConflict);
}

TEST(NextFreeAddress, SkipsTakenNetworkAndBroadcastAndWraps) {
    AddressSpace space = *SpaceOf(Adapter(L"10.0.0.1", L"255.255.255.248", L"10.0.0.6"));
    EXPECT_EQ(space.nNetwork, 0x0A000000u);
    EXPECT_EQ(space.nBroadcast, 0x0A000007u);
    space.setTaken.insert(0x0A000003u);
    EXPECT_EQ(NextFreeAddress(0x0A000002u, space), 0x0A000002u);
    EXPECT_EQ(NextFreeAddress(0x0A000003u, space), 0x0A000004u);
    // From the gateway (.6) past the broadcast to the first free host after .1 (PC).
    EXPECT_EQ(NextFreeAddress(0x0A000006u, space), 0x0A000002u);
    EXPECT_EQ(NextFreeAddress(0x0B000000u, space), 0x0A000002u);  // outside: from the start
    for (uint32_t a : {2u, 4u, 5u}) space.setTaken.insert(0x0A000000u | a);
    EXPECT_FALSE(NextFreeAddress(0x0A000002u, space));
    EXPECT_FALSE(SpaceOf(Adapter(L"10.0.0.1", L"255.255.255.254")));
    EXPECT_FALSE(SpaceOf(Adapter(L"10.0.0.1", L"255.0.255.0")));
}

TEST(PlanFreeOneKeySet, KeepsTheRuleAddressWhenFreeElseProposesTheNext) {
    NetCardEntry card = Adapter(L"192.168.1.55");
    std::vector<CameraEntry> listed = {MakeCamera(1, "192.168.1.20"), MakeCamera(2, "192.168.1.21"),
                                       MakeCamera(3, "10.0.0.20"), MakeCamera(4, "10.0.0.20"),
                                       MakeCamera(5, "10.0.0.30")};
    const struct {
        size_t nCam;
        const wchar_t* pszIP;
        bool bProposed;
    } kSteps[] = {
        {4, L"192.168.1.30", false},  // its own last number is free
        {2, L"192.168.1.22", true},   // .20 and .21 are listed cameras
        {3, L"192.168.1.23", true},   // .22 is already planned
    };
    AddressSpace space = *SpaceOf(card);
    TakeCameraAddresses(space, listed, nullptr);
    for (const auto& s : kSteps) {
        FreeOneKeyPlan plan;
        ASSERT_EQ(PlanFreeOneKeySet(listed[s.nCam], card, space, plan), ONEKEY_PLANNED);
        EXPECT_EQ(plan.plan.strIP, s.pszIP);
        EXPECT_EQ(plan.bProposed, s.bProposed) << plan.strRuleIP;
        EXPECT_EQ(plan.plan.strMask, L"255.255.255.0");
    }
    // A camera already in place keeps its address when only its own entry holds it.
    AddressSpace own = *SpaceOf(card);
    TakeCameraAddresses(own, listed, &listed[0]);
    FreeOneKeyPlan plan;
    ASSERT_EQ(PlanFreeOneKeySet(listed[0], card, own, plan), ONEKEY_PLANNED);
    EXPECT_EQ(plan.plan.strIP, L"192.168.1.20");
    EXPECT_FALSE(plan.bProposed);
    // The PC at .55 and a camera at x.x.x.55: the rule's .56, unless taken.
    own.setTaken.insert(0xC0A80138u);
    ASSERT_EQ(PlanFreeOneKeySet(MakeCamera(9, "10.1.1.55"), card, own, plan), ONEKEY_PLANNED);
    EXPECT_EQ(plan.strRuleIP, L"192.168.1.56");
    EXPECT_EQ(plan.plan.strIP, L"192.168.1.57");
    // DHCP is refused as before; a full subnet has no proposal.
    CameraEntry dhcp = MakeCamera(7, "10.0.0.7");
    dhcp.params.bDhcp = 1;
    EXPECT_EQ(PlanFreeOneKeySet(dhcp, card, own, plan), ONEKEY_DHCP);
    for (uint32_t a = 1; a < 255; ++a) own.setTaken.insert(0xC0A80100u | a);
    EXPECT_EQ(PlanFreeOneKeySet(listed[4], card, own, plan), ONEKEY_NO_FREE_ADDRESS);
}

}  // namespace

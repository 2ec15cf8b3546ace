// Devices found by WS-Discovery as rows of the camera list: merged by endpoint address,
// pruned by the probes (never by our cameras' prune), removed by a Bye, flagged against
// our cameras, taken by the free-address plan and exported with their kind.
#include <gtest/gtest.h>
#include <json/json.h>

#include "camera_fixture.h"
#include "camlist/address_check.h"
#include "camlist/camera_list.h"
#include "camlist/export_formats.h"
#include "i18n/string_table.h"

namespace {

uint64_t g_devNowMs = 500000;
uint64_t DevClock() { return g_devNowMs; }

// A probe a full probe interval after the last.
PruneResult ProbeLater(CCameraList& list) {
    g_devNowMs += 10000;
    return list.DevicesProbed();
}

std::vector<std::string> Endpoints(const CCameraList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.EndpointOf(i));
    return out;
}

class DeviceRows : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { SetLanguage(0); }
    CCameraList list{GetParam(), DevClock};
    ShadowView view;
    void Add(const DeviceSighting& d) { view.Apply(list, list.AddDevice(d)); }
    void Add(const CameraEntry& e) { view.Apply(list, list.AddCamera(e)); }
    PruneResult Mirror(PruneResult r) {
        view.Apply(list, r.vecChanges);
        return r;
    }
};

TEST_P(DeviceRows, MergeByEndpointBesideCamerasWithTheirKindText) {
    Add(MakeCamera(1, "10.0.0.5"));
    Add(MakeDevice(1, "10.0.0.7", RowKind::kOnvif, "lobby", "00-11-22-33-44-55"));
    Add(MakeDevice(2, "10.0.0.8", RowKind::kDevice, "printer"));
    // A camera of ours with no MAC at a device's address is a row of its own, and a
    // device at a camera's address never merges into the camera's row.
    CameraEntry zeroMac = MakeCamera(0, "10.0.0.8");
    std::memset(zeroMac.params.byMacAddr, 0, 6);
    Add(zeroMac);
    Add(MakeDevice(3, "10.0.0.5"));
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Rows()[1], (CameraRow{L"ONVIF", L"lobby", L"10.0.0.7", L"80"}));
    EXPECT_EQ(list.Rows()[2], (CameraRow{L"Host", L"printer", L"10.0.0.8", L"80"}));
    EXPECT_EQ(KindOf(list.Cameras()[0]), RowKind::kVendor);
    EXPECT_EQ(KindOf(list.Cameras()[1]), RowKind::kOnvif);
    EXPECT_EQ(KindOf(list.Cameras()[2]), RowKind::kDevice);
    EXPECT_EQ(KindOf(list.Cameras()[3]), RowKind::kVendor);
    EXPECT_EQ(RowMacText(list.Cameras()[1]), L"00:11:22:33:44:55");
    EXPECT_EQ(RowMacText(list.Cameras()[2]), L"");
    EXPECT_EQ(list.XAddrOf(1), "http://10.0.0.7/onvif/device_service");
    EXPECT_EQ(list.EndpointOf(0), "");

    // The same endpoint again, renamed and moved: the row stays and follows at the next
    // sweep. A Hello without an address keeps the one known.
    DeviceSighting moved = MakeDevice(1, "10.0.0.9", RowKind::kOnvif, "hall");
    AddResult r = list.AddDevice(moved);
    EXPECT_EQ(r.nResult, ADD_UPDATED);
    EXPECT_EQ(r.nRow, 1);
    EXPECT_EQ(list.Rows()[1].strName, L"lobby");
    DeviceSighting hello = MakeDevice(1, "", RowKind::kOnvif, "hall");
    EXPECT_EQ(list.AddDevice(hello).nResult, ADD_UPDATED);
    PruneResult p = Mirror(list.Prune());
    EXPECT_EQ(p.vecChanges, (std::vector<RowChange>{{RowChange::kRefresh, 1}}));
    EXPECT_EQ(list.Rows()[1], (CameraRow{L"ONVIF", L"hall", L"10.0.0.9", L"80"}));
    EXPECT_EQ(list.XAddrOf(1), "http://10.0.0.9/onvif/device_service");
    EXPECT_EQ(view.rows, list.Rows());

    // A sighting without an endpoint has no key and is not listed.
    DeviceSighting keyless = MakeDevice(9, "10.0.0.10");
    keyless.strEndpoint.clear();
    EXPECT_EQ(list.AddDevice(keyless).nResult, ADD_DROPPED);
}

TEST_P(DeviceRows, SilentDeviceGoesAfterTwoUnansweredProbesAndOurPruneNeverTouchesIt) {
    Add(MakeCamera(1, "10.0.0.5"));
    Add(MakeDevice(1, "10.0.0.7"));
    Add(MakeDevice(2, "10.0.0.8"));
    Mirror(list.DevicesProbed());  // the probe both answered
    // Our cameras' prune, however often and late, leaves the devices alone.
    for (int i = 0; i < 3; ++i) {
        g_devNowMs += CAMERA_SILENT_MS;
        Mirror(list.Prune());
    }
    EXPECT_EQ(Endpoints(list), (std::vector<std::string>{"urn:uuid:dev-1", "urn:uuid:dev-2"}))
        << "the silent camera went, the devices stayed";
    Add(MakeCamera(1, "10.0.0.5"));

    // Device 2 keeps answering, device 1 falls silent: one miss, then the second goes.
    EXPECT_TRUE(Mirror(ProbeLater(list)).vecChanges.empty());
    Add(MakeDevice(2, "10.0.0.8"));
    // Probes within the answer window of the last count as that probe (Find pressed
    // again and again): no miss more.
    for (int i = 0; i < 3; ++i) {
        g_devNowMs += 100;
        EXPECT_TRUE(list.DevicesProbed().vecChanges.empty());
    }
    PruneResult r = Mirror(ProbeLater(list));
    EXPECT_EQ(r.vecChanges, (std::vector<RowChange>{{RowChange::kDelete, 0}}));
    EXPECT_EQ(Endpoints(list), (std::vector<std::string>{"urn:uuid:dev-2", ""}));
    // The probe prune never drops our camera, silent or not.
    Add(MakeDevice(2, "10.0.0.8"));
    for (int i = 0; i < 3; ++i) Mirror(ProbeLater(list));
    EXPECT_EQ(Endpoints(list), (std::vector<std::string>{""}));
    EXPECT_EQ(view.rows, list.Rows());
}

TEST_P(DeviceRows, HelloBetweenProbesKeepsADeviceAndByeRemovesItAtOnce) {
    Add(MakeDevice(1, "10.0.0.7"));
    Add(MakeDevice(2, "10.0.0.8"));
    Add(MakeCamera(1, "10.0.0.5"));
    Mirror(ProbeLater(list));
    Mirror(ProbeLater(list));  // device 1 and 2: one miss each
    Add(MakeDevice(1, "", RowKind::kOnvif));  // Hello between the probes
    Mirror(ProbeLater(list));
    EXPECT_EQ(Endpoints(list), (std::vector<std::string>{"urn:uuid:dev-1", ""}));

    // The selected row is below the one a Bye removes: it still names the same camera.
    ASSERT_TRUE(list.Select(1));
    Add(MakeDevice(3, "10.0.0.9"));
    PruneResult r = Mirror(list.RemoveDevice("urn:uuid:dev-1"));
    EXPECT_EQ(r.vecChanges, (std::vector<RowChange>{{RowChange::kDelete, 0}}));
    EXPECT_FALSE(r.bSelectionCleared);
    EXPECT_EQ(list.CurSel(), 0);
    // A Bye of the selected device clears the selection; one of an unknown endpoint does
    // nothing.
    ASSERT_TRUE(list.Select(1));
    EXPECT_TRUE(Mirror(list.RemoveDevice("urn:uuid:nobody")).vecChanges.empty());
    r = Mirror(list.RemoveDevice("urn:uuid:dev-3"));
    EXPECT_TRUE(r.bSelectionCleared);
    EXPECT_EQ(list.CurSel(), -1);
    EXPECT_EQ(view.rows, list.Rows());

    // Busy: the Bye waits for the device's next silence instead.
    Add(MakeDevice(4, "10.0.0.9"));
    ASSERT_TRUE(list.TryLock());
    EXPECT_FALSE(list.RemoveDevice("urn:uuid:dev-4").bDone);
    EXPECT_FALSE(list.DevicesProbed().bDone);
    EXPECT_EQ(list.AddDevice(MakeDevice(5, "10.0.0.10")).nResult, ADD_DROPPED);
    list.Unlock();
    EXPECT_EQ(list.Count(), 2);
}

TEST_P(DeviceRows, NoLookupOfOursEverResolvesADeviceRow) {
    Add(MakeDevice(1, "10.0.0.7", RowKind::kOnvif, "dev", "00:1A:2B:3C:4D:01"));
    std::wstring ip;
    int port = 0;
    EXPECT_EQ(list.FindCameraByMac(L"00:1A:2B:3C:4D:01", ip, port), 0);
    Add(MakeCamera(1, "10.0.0.5", "cam", 8080));
    EXPECT_EQ(list.FindCameraByMac(L"00:1A:2B:3C:4D:01", ip, port), 1);
    EXPECT_EQ(ip, L"10.0.0.5");
    EXPECT_EQ(port, 8080);
}

INSTANTIATE_TEST_SUITE_P(IndexAndWalk, DeviceRows, ::testing::Bool());

TEST(DeviceRows, MacScopeTexts) {
    struct Case {
        const char* text;
        bool bOk;
    } cases[] = {{"00:11:22:aa:BB:cc", true}, {"00-11-22-AA-BB-CC", true},
                 {"001122aabbcc", true},      {"0011.22aa.bbcc", true},
                 {"00:11:22:aa:bb", false},   {"00:11:22:aa:bb:cc:dd", false},
                 {"00 11 22 aa bb cc", false}, {"", false}};
    for (const Case& c : cases) {
        uint8_t mac[6] = {};
        EXPECT_EQ(ReadMacText(c.text, mac), c.bOk) << c.text;
        if (c.bOk) {
            EXPECT_EQ(MacText(mac), L"00:11:22:AA:BB:CC") << c.text;
        }
    }
}

NetCardEntry Card() {
    NetCardEntry card;
    card.strIP = L"192.168.1.10";
    card.strMask = L"255.255.255.0";
    card.strGateway = L"192.168.1.1";
    return card;
}

TEST(DeviceRows, ConflictFlagsBetweenOurCamerasAndDevices) {
    const std::string ours = "00:1A:2B:3C:4D:01";  // the MAC of MakeCamera(1, ...)
    struct Case {
        const char* what;
        std::vector<CameraEntry> rows;
        std::vector<bool> conflict;
    } cases[] = {
        {"an ONVIF device at our camera's address",
         {MakeCamera(1, "192.168.1.20"), DeviceEntry(MakeDevice(1, "192.168.1.20"))},
         {true, true}},
        {"another announced device there",
         {MakeCamera(1, "192.168.1.20"),
          DeviceEntry(MakeDevice(1, "192.168.1.20", RowKind::kDevice))},
         {true, true}},
        {"the same box speaking both (its MAC scope is the camera's MAC)",
         {MakeCamera(1, "192.168.1.20"),
          DeviceEntry(MakeDevice(1, "192.168.1.20", RowKind::kOnvif, "dev", ours))},
         {false, false}},
        {"a device whose MAC scope names another MAC",
         {MakeCamera(1, "192.168.1.20"),
          DeviceEntry(MakeDevice(1, "192.168.1.20", RowKind::kOnvif, "dev", "00:00:00:00:00:09"))},
         {true, true}},
        {"two devices at one address, and a device at the PC's (the PC announcing itself)",
         {DeviceEntry(MakeDevice(1, "192.168.1.30")),
          DeviceEntry(MakeDevice(2, "192.168.1.30", RowKind::kDevice)),
          DeviceEntry(MakeDevice(3, "192.168.1.10", RowKind::kDevice)),
          MakeCamera(1, "192.168.1.20")},
         {false, false, false, false}},
        {"devices elsewhere leave our cameras' own conflicts as they were",
         {MakeCamera(1, "192.168.1.20"), MakeCamera(2, "192.168.1.20"),
          DeviceEntry(MakeDevice(1, "192.168.1.21"))},
         {true, true, false}},
    };
    for (const Case& c : cases) {
        std::vector<CameraFlags> f = FlagCameras(c.rows, Card());
        ASSERT_EQ(f.size(), c.conflict.size()) << c.what;
        for (size_t i = 0; i < f.size(); ++i)
            EXPECT_EQ(f[i].bAddressConflict, c.conflict[i]) << c.what << ", row " << i;
    }
}

TEST(DeviceRows, FreeAddressPlanTreatsDeviceAddressesAsTaken) {
    // One Key Set's rule would put the camera at .55, where a printer announces itself,
    // and .56 is an ONVIF camera's: the plan proposes .57.
    CCameraList list(true, DevClock);
    const CameraEntry cam = MakeCamera(1, "10.0.0.55");
    list.AddCamera(cam);
    list.AddDevice(MakeDevice(1, "192.168.1.55", RowKind::kDevice, "printer"));
    list.AddDevice(MakeDevice(2, "192.168.1.56"));
    AddressSpace space = *SpaceOf(Card());
    TakeCameraAddresses(space, list.Cameras(), &cam);
    FreeOneKeyPlan plan;
    ASSERT_EQ(PlanFreeOneKeySet(cam, Card(), space, plan), ONEKEY_PLANNED);
    EXPECT_EQ(plan.strRuleIP, L"192.168.1.55");
    EXPECT_TRUE(plan.bProposed);
    EXPECT_EQ(plan.plan.strIP, L"192.168.1.57");
}

TEST(DeviceRows, ExportsCarryTheKind) {
    SetLanguage(0);
    CCameraList list(true, DevClock);
    list.AddCamera(MakeCamera(1, "10.0.0.5", "cam", 80, 2));
    list.AddDevice(MakeDevice(1, "10.0.0.7", RowKind::kOnvif, "lobby", "00:11:22:33:44:55"));
    list.AddDevice(MakeDevice(2, "10.0.0.8", RowKind::kDevice, "printer"));
    std::string txt;
    ASSERT_TRUE(list.BuildExport(txt));
    EXPECT_EQ(txt,
              "1       F       cam                 10.0.0.5            80      00:1A:2B:3C:4D:01   \r\n"
              "2       ONVIF   lobby               10.0.0.7            80      00:11:22:33:44:55   \r\n"
              "3       Host    printer             10.0.0.8            80                          \r\n");

    const std::vector<CameraFlags> flags = FlagCameras(list.Cameras(), Card());
    Json::Value arr;
    ASSERT_TRUE(Json::Reader().parse(CamerasJsonText(list.Cameras(), flags), arr));
    ASSERT_EQ(arr.size(), 3u);
    const char* const kinds[] = {"vendor", "onvif", "device"};
    const char* const modes[] = {"F", "", ""};
    const char* const macs[] = {"00:1A:2B:3C:4D:01", "00:11:22:33:44:55", ""};
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        EXPECT_EQ(arr[i]["kind"].asString(), kinds[i]);
        EXPECT_EQ(arr[i]["mode"].asString(), modes[i]);
        EXPECT_EQ(arr[i]["mac"].asString(), macs[i]);
        EXPECT_EQ(arr[i]["port"].asInt(), 80);
    }
    EXPECT_EQ(arr[2]["name"].asString(), "printer");
    EXPECT_EQ(arr[2]["ip"].asString(), "10.0.0.8");

    const std::string csv = CamerasCsvText(list.Cameras(), flags);
    const std::string header = csv.substr(0, csv.find("\r\n"));
    EXPECT_EQ(header.substr(header.rfind(',') + 1), "kind");
    const std::string last = csv.substr(csv.rfind("\r\n", csv.size() - 3) + 2);
    EXPECT_EQ(last.substr(0, last.find(',')), "");  // no mode
    EXPECT_EQ(last.substr(last.rfind(',') + 1), "device\r\n");
}

}  // namespace

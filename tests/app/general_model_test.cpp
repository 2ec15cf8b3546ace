// The General page's model against a fake view: what it shows, what Apply reads back,
// which typed values it refuses, and how it follows a camera that reports again.
#include "app/general_model.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/fixed_field.h"
#include "i18n/string_table.h"

namespace {

class CFakeGeneralView : public IGeneralView {
public:
    void SetValues(const GeneralValues& v) override { m_values = v; }
    GeneralValues Values() const override { return m_values; }
    void SetInfo(const std::wstring& strUid, const std::wstring& strWeb) override {
        m_strUid = strUid;
        m_strWeb = strWeb;
    }
    void EnablePage(bool bEnable) override { m_bPage = m_bAddresses = bEnable; }
    void EnableAddressFields(bool bEnable) override { m_bAddresses = bEnable; }
    void SetReadOnly(bool bReadOnly) override { m_bReadOnly = bReadOnly; }
    void MarkEdited(GeneralField f, bool bEdited) override { m_bMarked[f] = bEdited; }

    GeneralValues m_values;
    std::wstring m_strUid, m_strWeb;
    bool m_bPage = true, m_bAddresses = true, m_bReadOnly = false;
    bool m_bMarked[kGenFieldCount] = {};
};

CameraParams MakeCamera(const char* ip, uint16_t port, int8_t dhcp) {
    CameraParams p{};
    zv::CopyToField(p.szIP, ip);
    zv::CopyToField(p.szMask, "255.255.255.0");
    zv::CopyToField(p.szGateway, "192.168.1.1");
    zv::CopyToField(p.szDns1, "192.168.1.2");
    zv::CopyToField(p.szUid, "ZVUID000123");
    zv::CopyToField(p.szName, "Front door");
    p.byMacAddr[5] = 0x5E;
    p.nHttpPort = port;
    p.bDhcp = dhcp;
    return p;
}

class GeneralModelTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguage(0); }
    // Apply on a copy of cam; the outcome, with the copy in out.
    bool Apply(const CameraParams& cam, CameraParams& out, std::wstring& why, bool& bStale) {
        out = cam;
        return model.Read(out, why, bStale);
    }
    CFakeGeneralView view;
    CGeneralModel model{view};
};

TEST_F(GeneralModelTest, ShowsACameraOrClearsThePage) {
    struct Case {
        uint16_t port;
        int8_t dhcp;
        int nMode;
        bool bAddresses;
        const wchar_t* web;
    };
    const Case cases[] = {{80, 0, 0, true, L"http://192.168.1.88"},
                          {8080, 1, 1, false, L"http://192.168.1.88:8080"},
                          {80, 2, -1, true, L"http://192.168.1.88"}};
    for (const Case& c : cases) {
        model.ShowCamera(nullptr);
        const CameraParams cam = MakeCamera("192.168.1.88", c.port, c.dhcp);
        model.ShowCamera(&cam);
        EXPECT_TRUE(view.m_bPage);
        EXPECT_EQ(view.m_values.strName, L"Front door");
        EXPECT_EQ(view.m_values.strPort, std::to_wstring(c.port));
        EXPECT_EQ(view.m_values.nMode, c.nMode);
        EXPECT_EQ(view.m_bAddresses, c.bAddresses) << int(c.dhcp);
        EXPECT_EQ(view.m_values.strAddr[0], L"192.168.1.88");
        EXPECT_EQ(view.m_values.strAddr[4], L"");
        EXPECT_EQ(view.m_strUid, L"ZVUID000123");
        EXPECT_EQ(view.m_strWeb, c.web);
        EXPECT_FALSE(model.Edited());
    }
    model.ShowCamera(nullptr);
    EXPECT_FALSE(view.m_bPage);
    EXPECT_FALSE(view.m_bAddresses);
    EXPECT_EQ(view.m_values.strPort, L"0");
    EXPECT_EQ(view.m_values.nMode, -1);
    EXPECT_EQ(view.m_values.strAddr[2], L"0.0.0.0");
    EXPECT_EQ(view.m_strWeb, L"");
    EXPECT_EQ(model.Shown(), nullptr);
}

// Typed values that must never reach the camera: refused with a message that says why,
// and the block the caller handed in stays as it was.
TEST_F(GeneralModelTest, ApplyRefusesValuesTheCameraCannotTake) {
    struct Case {
        GeneralField field;
        std::wstring text;
        const wchar_t* why;  // a piece of the message
    };
    const Case cases[] = {
        {kGenPort, L"", L"65535"},
        {kGenPort, L"81810", L"81810"},
        {kGenPort, L"0", L"65535"},
        {kGenIP, L"192.168.1.300", L"192.168.1.300"},
        {kGenIP, L"192.168.1.255", L"broadcast"},
        {kGenIP, L"192.168.1.0", L"network"},
        {kGenIP, L"127.0.0.9", L"loopback"},
        {kGenIP, L"", L"IPv4"},
        {kGenMask, L"255.0.255.0", L"mask"},
        {kGenMask, L"255.255.255.128", L"broadcast"},  // .127 is that subnet's broadcast
        {kGenGateway, L"224.0.0.1", L"224.0.0.1"},
        {kGenDns2, L"1.2.3", L"1.2.3"},
        {kGenName, std::wstring(80, L'n'), L"79"},
    };
    for (const Case& c : cases) {
        CameraParams cam = MakeCamera("192.168.1.127", 80, 0);
        model.ShowCamera(&cam);
        if (c.field == kGenName)
            view.m_values.strName = c.text;
        else if (c.field == kGenPort)
            view.m_values.strPort = c.text;
        else
            view.m_values.strAddr[c.field - kGenIP] = c.text;
        model.OnEdited();
        EXPECT_TRUE(view.m_bMarked[c.field]);
        CameraParams out;
        std::wstring why;
        bool bStale = true;
        EXPECT_FALSE(Apply(cam, out, why, bStale)) << c.text.size();
        EXPECT_NE(why.find(c.why), std::wstring::npos) << why.size();
        EXPECT_EQ(std::memcmp(&out, &cam, sizeof cam), 0) << "nothing written";
    }
}

// Accepted edits go out as typed; what was not edited goes back as the caller's block
// holds it, bytes after a field's text included.
TEST_F(GeneralModelTest, ApplyWritesTheEditedValuesOnly) {
    CameraParams cam = MakeCamera("192.168.1.88", 80, 0);
    cam.szDns2[9] = 0x5A;
    model.ShowCamera(&cam);
    view.m_values.strPort = L" 8081 ";
    view.m_values.strAddr[3] = L"8.8.8.8";
    view.m_values.strName = L"Wejście 入口";
    model.OnEdited();
    CameraParams out, want = cam;
    std::wstring why;
    bool bStale = true;
    ASSERT_TRUE(Apply(cam, out, why, bStale)) << std::string(why.begin(), why.end());
    EXPECT_FALSE(bStale);
    want.nHttpPort = 8081;
    zv::CopyToField(want.szDns1, "8.8.8.8");
    zv::CopyToField(want.szName, "Wejście 入口");
    EXPECT_EQ(std::memcmp(&out, &want, sizeof out), 0);

    // The mask edited alone is checked with the camera's own address (.88 is a host of
    // the /25; the table above refuses the same mask for .127).
    view.m_values = CGeneralModel::ValuesOf(cam);
    view.m_values.strAddr[1] = L"255.255.255.128";
    EXPECT_TRUE(Apply(cam, out, why, bStale));
}

// A DHCP camera's greyed addresses go back as they came, whatever they hold; switching to
// a fixed address makes them count.
TEST_F(GeneralModelTest, AddressesAreCheckedOnlyForAFixedAddress) {
    CameraParams cam = MakeCamera("0.0.0.0", 80, 1);
    model.ShowCamera(&cam);
    view.m_values.strPort = L"8080";
    CameraParams out;
    std::wstring why;
    bool bStale = false;
    EXPECT_TRUE(Apply(cam, out, why, bStale));
    EXPECT_EQ(std::string(out.szIP), "0.0.0.0");
    view.m_values.nMode = 0;
    model.OnEdited();
    EXPECT_TRUE(view.m_bAddresses);
    EXPECT_FALSE(Apply(cam, out, why, bStale)) << "0.0.0.0 is no fixed address";
    view.m_values.strAddr[0] = L"192.168.1.20";
    ASSERT_TRUE(Apply(cam, out, why, bStale));
    EXPECT_EQ(out.bDhcp, 0);
    EXPECT_EQ(std::string(out.szIP), "192.168.1.20");
}

// The page follows the camera's newer values while nobody edited it, so Apply with no edit
// never puts an old value back; edited, it keeps what the user typed and says the camera
// changed underneath.
TEST_F(GeneralModelTest, FollowsRefreshedValuesUntilEditedThenReportsStale) {
    CameraParams cam = MakeCamera("192.168.1.88", 80, 0);
    model.ShowCamera(&cam);
    CameraParams changed = cam;
    changed.nHttpPort = 8081;  // set from elsewhere
    model.CameraRefreshed(changed);
    EXPECT_EQ(view.m_values.strPort, L"8081");
    EXPECT_EQ(view.m_strWeb, L"http://192.168.1.88:8081");
    CameraParams out;
    std::wstring why;
    bool bStale = true;
    ASSERT_TRUE(Apply(changed, out, why, bStale));
    EXPECT_EQ(out.nHttpPort, 8081);
    EXPECT_FALSE(bStale);

    view.m_values.strAddr[0] = L"192.168.1.99";
    model.OnEdited();
    model.CameraRefreshed(changed);  // the same values again: nothing changed underneath
    ASSERT_TRUE(Apply(changed, out, why, bStale));
    EXPECT_FALSE(bStale);
    CameraParams again = changed;
    again.nHttpPort = 9000;
    model.CameraRefreshed(again);
    EXPECT_EQ(view.m_values.strAddr[0], L"192.168.1.99") << "the edit stays";
    EXPECT_EQ(view.m_values.strPort, L"8081");
    ASSERT_TRUE(Apply(again, out, why, bStale));
    EXPECT_TRUE(bStale);
    EXPECT_EQ(out.nHttpPort, 9000) << "a field left alone sends the camera's newest value";
    EXPECT_EQ(std::string(out.szIP), "192.168.1.99");

    CameraParams other = MakeCamera("192.168.1.50", 81, 0);
    other.byMacAddr[5] = 0x11;
    model.CameraRefreshed(other);
    EXPECT_EQ(view.m_values.strAddr[0], L"192.168.1.99") << "another camera changes nothing";
}

TEST_F(GeneralModelTest, PlannedAddressesCountAsEditsUntilRestored) {
    const CameraParams cam = MakeCamera("10.0.0.55", 80, 0);
    model.ShowCamera(&cam);
    model.ShowPlannedAddresses(
        {L"192.168.1.55", L"255.255.255.0", L"192.168.1.1", L"192.168.1.2", L""});
    EXPECT_TRUE(model.IsEdited(kGenIP));
    EXPECT_TRUE(view.m_bMarked[kGenIP]);
    EXPECT_FALSE(model.IsEdited(kGenMask));
    model.RestoreAddresses();
    EXPECT_EQ(view.m_values.strAddr[0], L"10.0.0.55");
    EXPECT_FALSE(model.Edited());
    EXPECT_FALSE(view.m_bMarked[kGenIP]);
}

// A device of another maker shows what is known of it and nothing more: no mode of ours,
// no port when its address named none, fields that take no typing and readable addresses;
// whatever reaches the view counts as no edit, so Apply reads nothing back. The next
// camera of ours is editable again, whatever row came before it.
TEST_F(GeneralModelTest, DeviceRowsShowWhatIsKnownReadOnly) {
    struct Case {
        RowKind nKind;
        uint16_t nPort;
        const wchar_t* port;
        const wchar_t* web;
    };
    const Case cases[] = {{RowKind::kOnvif, 8080, L"8080", L"http://10.0.0.7:8080"},
                          {RowKind::kDevice, 0, L"", L"http://10.0.0.7"},
                          {RowKind::kOnvif, 80, L"80", L"http://10.0.0.7"}};
    const CameraParams dhcp = MakeCamera("192.168.1.88", 80, 1);
    for (const Case& c : cases) {
        model.ShowCamera(&dhcp);  // address fields off before
        const CameraEntry device =
            DeviceEntry({"urn:uuid:d", c.nKind, "Gate", "10.0.0.7", c.nPort, "", ""});
        model.ShowRow(&device);
        EXPECT_TRUE(model.ReadOnly());
        EXPECT_TRUE(view.m_bReadOnly);
        EXPECT_TRUE(view.m_bPage);
        EXPECT_TRUE(view.m_bAddresses) << "readable, not greyed out";
        EXPECT_EQ(view.m_values.nMode, -1);
        EXPECT_EQ(view.m_values.strName, L"Gate");
        EXPECT_EQ(view.m_values.strPort, c.port);
        EXPECT_EQ(view.m_values.strAddr[0], L"10.0.0.7");
        EXPECT_EQ(view.m_values.strAddr[1], L"");
        EXPECT_EQ(view.m_strWeb, c.web);

        view.m_values.strName = L"typed anyway";
        view.m_values.strAddr[0] = L"10.0.0.8";
        model.OnEdited();
        model.ShowPlannedAddresses({L"10.0.0.9", L"255.255.255.0", L"", L"", L""});
        EXPECT_EQ(view.m_values.strAddr[0], L"10.0.0.8") << "no plan is shown for a device";
        EXPECT_FALSE(model.Edited());
        EXPECT_FALSE(view.m_bMarked[kGenName]);
        CameraParams out = device.params;
        std::wstring why;
        bool bStale = true;
        ASSERT_TRUE(model.Read(out, why, bStale));
        EXPECT_EQ(std::memcmp(&out, &device.params, sizeof out), 0);
        EXPECT_FALSE(bStale);

        CameraEntry ours{};
        ours.params = MakeCamera("192.168.1.89", 80, 0);
        model.ShowRow(&ours);
        EXPECT_FALSE(model.ReadOnly());
        EXPECT_FALSE(view.m_bReadOnly);
        EXPECT_EQ(view.m_values.nMode, 0);
        model.ShowRow(&device);
        model.ShowRow(nullptr);
        EXPECT_FALSE(view.m_bReadOnly);
        EXPECT_FALSE(view.m_bPage);
    }
}

TEST(GeneralModel, PortArrowsStayWithinTheUsablePorts) {
    const std::tuple<const wchar_t*, int, const wchar_t*> cases[] = {
        {L"65535", +1, L"65535"}, {L"1", -1, L"1"},  {L"", +1, L"1"},
        {L"8080", -1, L"8079"},   {L"80", 3, L"80"}, {L"007", +1, L"8"},
        {L"99999", -1, L"65535"}};
    for (const auto& [in, delta, out] : cases)
        EXPECT_EQ(CGeneralModel::StepPort(in, delta), out) << in << " " << delta;
}

}  // namespace

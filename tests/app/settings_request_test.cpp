// The request every front end sends: edits written over the camera's own block, refusals
// leaving nothing half-written, and One Key Set keeping off the PC's own addresses.
#include "app/settings_request.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/fixed_field.h"
#include "i18n/string_table.h"

namespace {

// The reserved byte is set nonzero, so a request built from an empty block instead of the camera's
// own would fail the memcmp checks.
CameraEntry Camera(const char* ip, const char* mask, int8_t dhcp = 0) {
    CameraEntry e{};
    std::strcpy(e.params.szIP, ip);
    std::strcpy(e.params.szMask, mask);
    std::strcpy(e.params.szGateway, "10.0.0.1");
    std::strcpy(e.params.szName, "Gate");
    std::strcpy(e.params.szUid, "UID1");
    const uint8_t mac[6] = {0x02, 0, 0, 0, 0, 0x42};
    std::memcpy(e.params.byMacAddr, mac, 6);
    e.params.nHttpPort = 80;
    e.params.bDhcp = dhcp;
    e.params.byReserved1 = 0x5A;
    return e;
}

// Only the port, the address and DNS 2 are edited, and " 8080 " is trimmed to 8080.
TEST(SettingsRequest, EditsGoOverTheCamerasOwnBlock) {
    SetLanguage(0);
    const CameraEntry cam = Camera("10.0.0.55", "255.0.0.0");
    SettingsEdits e;
    e.port = L" 8080 ";
    e.ip = L"10.0.0.9";
    e.dns2 = L"";
    CameraEntry out{};
    std::wstring why;
    ASSERT_TRUE(BuildSettingsRequest(cam, e, L"admin", L"pw", out, why)) << why;
    CameraEntry expect = cam;
    expect.params.nHttpPort = 8080;
    std::strcpy(expect.params.szIP, "10.0.0.9");
    std::strcpy(expect.params.szUser, "admin");
    std::strcpy(expect.params.szPwd, "pw");
    // Comparing the whole params block catches any byte changed beyond port, address, user and
    // password, such as the name, gateway, MAC or reserved byte.
    EXPECT_EQ(std::memcmp(&out.params, &expect.params, sizeof out.params), 0);
}

TEST(SettingsRequest, RefusalsLeaveTheRequestUntouched) {
    SetLanguage(0);
    const struct {
        const char* what;
        void (*edit)(SettingsEdits&);
        std::wstring strUser = L"admin";
        CameraEntry camera = Camera("10.0.0.55", "255.0.0.0");
    } kCases[] = {
        {"port 0", [](SettingsEdits& e) { e.port = L"0"; }},
        {"broadcast of the camera's own mask", [](SettingsEdits& e) { e.ip = L"10.255.255.255"; }},
        {"network of the edited mask",
         [](SettingsEdits& e) {
             e.ip = L"10.1.0.0";
             e.mask = L"255.255.0.0";
         }},
        // Back to a fixed address: the address the camera keeps must then be usable.
        {"fixed again at a broadcast address", [](SettingsEdits& e) { e.dhcp = 0; }, L"admin",
         Camera("10.255.255.255", "255.0.0.0", 1)},
        {"long account", [](SettingsEdits& e) { e.port = L"81"; }, std::wstring(32, L'u')},
        {"long name", [](SettingsEdits& e) { e.name = std::wstring(80, L'n'); }},
    };
    for (const auto& c : kCases) {
        // The output starts as another camera's entry, and the full comparison shows that a
        // refusal writes none of it, not even partly.
        CameraEntry out = Camera("1.1.1.1", "255.0.0.0");
        const CameraEntry before = out;
        std::wstring why;
        SettingsEdits edits;
        c.edit(edits);
        EXPECT_FALSE(BuildSettingsRequest(c.camera, edits, c.strUser, L"pw", out, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0) << c.what;
    }
    // A DHCP camera's address is the server's business, not refused.
    SettingsEdits port;
    port.port = L"81";
    CameraEntry out{};
    std::wstring why;
    EXPECT_TRUE(BuildSettingsRequest(Camera("0.0.0.0", "0.0.0.0", 1), port, L"admin", L"", out,
                                     why))
        << why;
}

TEST(SettingsRequest, OneKeyKeepsOffThePcsDnsServers) {
    NetCardEntry card;
    card.strIP = L"192.168.1.10";
    card.strMask = L"255.255.255.0";
    card.strGateway = L"192.168.1.1";
    card.strDns1 = L"192.168.1.55";
    card.strDns2 = L"192.168.1.56";
    const CameraEntry cam = Camera("10.0.0.55", "255.0.0.0");
    FreeOneKeyPlan plan;
    ASSERT_EQ(PlanOneKeyForCamera(cam, card, {cam}, plan), ONEKEY_PLANNED);
    EXPECT_EQ(plan.strRuleIP, L"192.168.1.55");
    EXPECT_EQ(plan.plan.strIP, L"192.168.1.57");
    EXPECT_TRUE(plan.bProposed);
    EXPECT_EQ(plan.plan.strDns1, L"192.168.1.55");

    CameraEntry out{};
    std::wstring why;
    // The One Key request takes the planned address but keeps the camera's name and port. A
    // 32-character password refuses it, as in the credential checks.
    ASSERT_TRUE(BuildOneKeyRequest(cam, plan.plan, L"admin", L"pw", out, why)) << why;
    EXPECT_EQ(zv::FieldText(out.params.szIP), "192.168.1.57");
    EXPECT_EQ(zv::FieldText(out.params.szName), "Gate");
    EXPECT_EQ(out.params.nHttpPort, 80);
    EXPECT_FALSE(BuildOneKeyRequest(cam, plan.plan, L"admin", std::wstring(32, L'p'), out, why));

    // A 32-bit mask leaves the card no subnet to plan in.
    card.strMask = L"255.255.255.255";
    EXPECT_EQ(PlanOneKeyForCamera(cam, card, {cam}, plan), ONEKEY_NO_SUBNET);
}

}  // namespace

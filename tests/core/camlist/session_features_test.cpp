// Verifying a settings change, the CSV and JSON exports, and the session's accounts.
#include <gtest/gtest.h>
#include <json/json.h>

#include "base/fixed_field.h"
#include "camera_fixture.h"
#include "camlist/credential_memory.h"
#include "camlist/export_formats.h"
#include "camlist/settings_verify.h"
#include "csv_reader.h"

namespace {

// Builds an entry whose first MakeCamera argument ends up as the MAC's last byte (1 gives
// 00:1A:2B:3C:4D:01, as the verifier test reads back), named Gate on port 8080, with a fixed mask,
// gateway and first DNS, so entries differ only where a test changes them.
CameraEntry Fixed(uint8_t mac, const std::string& ip) {
    CameraEntry e = MakeCamera(mac, ip, "Gate", 8080);
    zv::CopyToField(e.params.szMask, "255.255.255.0");
    zv::CopyToField(e.params.szGateway, "192.168.1.1");
    zv::CopyToField(e.params.szDns1, "192.168.1.2");
    return e;
}

// The verifier starts at time 1000 with what was sent; each decoy differs from it in exactly one
// respect (address, MAC, gateway, name) and must not count as the camera showing the new settings.
TEST(SettingsVerifier, SeenOnlyWithEveryFieldThatWasSent) {
    CameraEntry sent = Fixed(1, "192.168.1.30");
    CSettingsVerifier v;
    v.Start(sent.params, 1000);
    CameraEntry old = Fixed(1, "10.0.0.30");
    CameraEntry other = Fixed(2, "192.168.1.30");
    CameraEntry wrongGw = Fixed(1, "192.168.1.30");
    zv::CopyToField(wrongGw.params.szGateway, "192.168.1.254");
    CameraEntry wrongName = Fixed(1, "192.168.1.30");
    zv::CopyToField(wrongName.params.szName, "Gate2");
    for (const CameraEntry* e : {&old, &other, &wrongGw, &wrongName}) EXPECT_FALSE(v.Observe(*e));
    EXPECT_FALSE(v.Expired(10999));
    // 10999 is still inside the window and 11000 is not: the window ends 10000 after the start
    // time of 1000.
    EXPECT_TRUE(v.Expired(11000));
    // A match that comes after the window ended is still accepted, and once verified the entry no
    // longer reports itself expired.
    EXPECT_TRUE(v.Observe(sent));
    EXPECT_TRUE(v.Verified());
    EXPECT_FALSE(v.Expired(20000));
    EXPECT_EQ(v.SeenIP(), L"192.168.1.30");
    EXPECT_EQ(v.SeenPort(), 8080);
    EXPECT_EQ(v.MacTextOf(), L"00:1A:2B:3C:4D:01");
}

// When DHCP was sent, the camera may turn up at any address, but only if it also reports DHCP on.
TEST(SettingsVerifier, DhcpCameraMayComeBackAnywhere) {
    CameraEntry sent = Fixed(1, "192.168.1.30");
    sent.params.bDhcp = 1;
    CameraEntry seen = MakeCamera(1, "172.16.5.9", "Gate", 8080);
    seen.params.bDhcp = 1;
    EXPECT_TRUE(ShowsSentSettings(sent.params, seen.params));
    seen.params.bDhcp = 0;  // it ignored the switch to DHCP
    EXPECT_FALSE(ShowsSentSettings(sent.params, seen.params));
}

// Parses both exports and checks that the CSV header holds exactly the JSON member names and that
// every cell equals its JSON value as text, with booleans written as true and false.
TEST(Export, CsvAndJsonCarryTheSameFieldsForAwkwardNames) {
    std::vector<CameraEntry> cams = {Fixed(1, "192.168.1.30"), Fixed(2, "10.0.0.9")};
    // A quote, a comma and non-ASCII UTF-8 bytes in one name test CSV quoting and byte-for-byte
    // carry-over.
    zv::CopyUtf8ToField(cams[0].params.szName, "Hall \"A\", 1\xE5\x89\x8D");
    zv::CopyUtf8ToField(cams[1].params.szName, "line\r\nbreak");
    std::vector<CameraFlags> flags = {{false, false}, {true, true}};

    Json::Value arr;
    ASSERT_TRUE(Json::Reader().parse(CamerasJsonText(cams, flags), arr));
    ASSERT_EQ(arr.size(), 2u);
    auto rows = ReadCsv(CamerasCsvText(cams, flags));
    // One header row plus one row per camera: the CR LF inside the second name must stay inside
    // its quoted cell, not start a row.
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::string>& header = rows[0];
    EXPECT_EQ(header.front(), "mode");
    std::vector<std::string> members = arr[0].getMemberNames();
    EXPECT_EQ(std::set<std::string>(header.begin(), header.end()),
              std::set<std::string>(members.begin(), members.end()));
    for (Json::ArrayIndex r = 0; r < 2; ++r) {
        ASSERT_EQ(rows[r + 1].size(), header.size());
        for (size_t k = 0; k < header.size(); ++k) {
            const Json::Value& v = arr[r][header[k]];
            std::string want = v.isBool() ? (v.asBool() ? "true" : "false") : v.asString();
            EXPECT_EQ(rows[r + 1][k], want) << header[k];
        }
    }
    EXPECT_EQ(arr[0]["name"].asString(), "Hall \"A\", 1\xE5\x89\x8D");
    EXPECT_TRUE(arr[1]["outside_subnet"].asBool());
    EXPECT_EQ(arr[1]["port"].asInt(), 8080);
}

TEST(Export, FormatNames) {
    ExportFormat f = ExportFormat::kText;
    EXPECT_TRUE(ParseExportFormat("csv", f));
    EXPECT_EQ(f, ExportFormat::kCsv);
    EXPECT_TRUE(ParseExportFormat("json", f));
    EXPECT_EQ(f, ExportFormat::kJson);
    EXPECT_TRUE(ParseExportFormat("txt", f));
    EXPECT_EQ(f, ExportFormat::kText);
    // Format names are matched case-sensitively, and an empty name is rejected.
    EXPECT_FALSE(ParseExportFormat("CSV", f));
    EXPECT_FALSE(ParseExportFormat("", f));
}

// Entries are keyed by MAC text: a second Remember for the same MAC replaces the first, and Forget
// drops only that MAC's entry.
TEST(CredentialMemory, PerCameraLatestWins) {
    CCredentialMemory mem;
    std::wstring u, p;
    EXPECT_FALSE(mem.Recall(L"00:1A:2B:3C:4D:01", u, p));
    mem.Remember(L"00:1A:2B:3C:4D:01", L"admin", L"one");
    mem.Remember(L"00:1A:2B:3C:4D:02", L"op", L"two");
    mem.Remember(L"00:1A:2B:3C:4D:01", L"admin", L"uno");
    ASSERT_TRUE(mem.Recall(L"00:1A:2B:3C:4D:01", u, p));
    EXPECT_EQ(p, L"uno");
    ASSERT_TRUE(mem.Recall(L"00:1A:2B:3C:4D:02", u, p));
    EXPECT_EQ(u, L"op");
    mem.Forget(L"00:1A:2B:3C:4D:02");
    EXPECT_FALSE(mem.Recall(L"00:1A:2B:3C:4D:02", u, p));
}

}  // namespace

// The discovery datagrams byte by byte, the reply handler over plain buffers, and the
// mode class of a version text.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "base/fixed_field.h"
#include "camsim/fleet.h"
#include "discovery/datagrams.h"
#include "discovery/mode_class.h"
#include "test_support.h"

namespace {

using disc_test::Collector;

// Takes the third camera of a three-camera fleet because its reserved bytes are non-zero, so a
// block that is copied can be told apart from one that is rebuilt or zeroed.
CameraParams SampleParams() {
    return camsim::ParamsOf(camsim::MakeFleet(3)[2]);  // non-zero reserved bytes
}

TEST(Datagrams, SearchRequestIsTheFourHeaderBytes) {
    uint8_t buf[SEARCH_REQ_SIZE];
    ASSERT_EQ(BuildSearchRequest(buf), 4u);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), (std::vector<uint8_t>{0x44, 0x48, 0x01, 0x01}));
}

// The request is the 4-byte header followed by the 320-byte block as a raw copy: 4 + 320 = 324.
// The port 0x1F90 (8080) at block offset 86 appears as 0x90 then 0x1F, which shows the block keeps
// its own byte order.
TEST(Datagrams, SetRequestIsHeaderThenTheBlockUnchanged) {
    CameraParams p = SampleParams();
    p.nHttpPort = 0x1F90;
    uint8_t buf[SET_REQ_SIZE];
    ASSERT_EQ(BuildSetRequest(p, buf), 324u);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), (std::vector<uint8_t>{0x44, 0x48, 0x02, 0x01}));
    EXPECT_EQ(std::memcmp(buf + 4, &p, 320), 0);
    EXPECT_EQ(buf[4 + 86], 0x90);  // port 8080, little-endian
    EXPECT_EQ(buf[4 + 87], 0x1F);
    EXPECT_EQ(buf[4 + 296], p.byReserved1);
    EXPECT_NE(p.byReserved2[0], 0);
    EXPECT_EQ(std::memcmp(buf + 4 + 298, p.byReserved2, 22), 0);
}

// Writes the magic and the command low byte first and leaves every later byte zero, so the size
// alone can model short, full or oversized datagrams.
std::vector<uint8_t> Header(uint16_t cmd, size_t size, uint16_t magic = DISCOVERY_MAGIC) {
    std::vector<uint8_t> b(size, 0);
    b[0] = magic & 0xFF;
    b[1] = magic >> 8;
    b[2] = cmd & 0xFF;
    b[3] = cmd >> 8;
    return b;
}

// A search reply carries the 320-byte block at offset 4 and 192 extra bytes at offset 324. Version
// 1.7.15.x maps to mode class 2 in the ModeClass table.
TEST(ReplyHandler, SearchReplyBecomesAnEntryWithModeAndSeenFlag) {
    camsim::SimCamera cam = camsim::MakeFleet(2)[1];  // version 1.7.15.x: class 2
    std::vector<uint8_t> b = Header(CMD_SEARCH_RESP, SEARCH_RESP_SIZE);
    CameraParams p = camsim::ParamsOf(cam);
    std::memcpy(b.data() + 4, &p, 320);
    std::memcpy(b.data() + 324, cam.extra.data(), 192);
    Collector c;
    EXPECT_EQ(HandleReplyDatagram(b.data(), b.size(), Collector::Callback, &c), REPLY_HANDLED);
    ASSERT_EQ(c.found.size(), 1u);
    const CameraEntry& e = c.found[0];
    EXPECT_EQ(std::memcmp(&e.params, b.data() + 4, 320), 0);
    EXPECT_EQ(std::memcmp(&e.extra, b.data() + 324, 192), 0);
    EXPECT_EQ(e.bSeen, 1);
    EXPECT_EQ(e.nMode, 2);
    EXPECT_STREQ(e.extra.szDdnsPwd, "ddns1");
}

// With only the 4 header bytes, the block reads as all zero. An empty version text gives mode
// class 5.
TEST(ReplyHandler, ShortSearchReplyReadsMissingBytesAsZero) {
    std::vector<uint8_t> b = Header(CMD_SEARCH_RESP, 4);
    Collector c;
    HandleReplyDatagram(b.data(), b.size(), Collector::Callback, &c);
    ASSERT_EQ(c.found.size(), 1u);
    CameraEntry zero{};
    EXPECT_EQ(std::memcmp(&c.found[0].params, &zero.params, 320), 0);
    EXPECT_EQ(c.found[0].bSeen, 1);
    EXPECT_EQ(c.found[0].nMode, 5);

    // Cut inside the extra block: what came is kept, the rest is zero.
    b = Header(CMD_SEARCH_RESP, 400);
    // The 400-byte reply fills bytes 4..399, so the extra block at 324 gets 76 bytes: extra[75] is
    // the last byte that arrived and extra[76] is zero padding.
    std::memset(b.data() + 4, 0x41, 396);
    c.found.clear();
    HandleReplyDatagram(b.data(), b.size(), Collector::Callback, &c);
    ASSERT_EQ(c.found.size(), 1u);
    const uint8_t* extra = reinterpret_cast<const uint8_t*>(&c.found[0].extra);
    EXPECT_EQ(extra[75], 0x41);
    EXPECT_EQ(extra[76], 0);
}

// The result code sits in the 4 bytes at offset 324. The handler reads only as many of them as the
// given size holds. At 326 bytes only the low half 0x8001 of 0x12348001 arrives, because the code
// is little-endian.
TEST(ReplyHandler, SettingsReplyPassesItsResultCodeAndBlock) {
    struct Case {
        size_t size;
        int32_t code;
        int32_t expected;
    } cases[] = {
        {SET_RESP_SIZE, SET_RESULT_OK, SET_RESULT_OK},
        {SET_RESP_SIZE, SET_RESULT_BAD_AUTH, SET_RESULT_BAD_AUTH},
        {SET_RESP_SIZE, SET_RESULT_NO_RIGHT, SET_RESULT_NO_RIGHT},
        {SET_RESP_SIZE, -7, -7},
        {324, SET_RESULT_BAD_AUTH, 0},  // code missing: reads as 0
        {326, 0x12348001, 0x8001},      // half a code: the upper half reads 0
    };
    CameraParams p = SampleParams();
    for (const Case& k : cases) {
        // The buffer is always full size, but the handler is told k.size. This shows that bytes
        // past the given length are never read.
        std::vector<uint8_t> b = Header(CMD_SET_RESP, SET_RESP_SIZE);
        std::memcpy(b.data() + 4, &p, 320);
        std::memcpy(b.data() + 324, &k.code, 4);
        Collector c;
        HandleReplyDatagram(b.data(), k.size, Collector::Callback, &c);
        ASSERT_EQ(c.others.size(), 1u) << k.size;
        EXPECT_EQ(c.others[0].first, k.expected) << k.size;
        EXPECT_EQ(std::memcmp(&c.others[0].second, &p, 320), 0);
        EXPECT_TRUE(c.found.empty());
    }
}

// Each case here must reach no callback. A wrong or byte-swapped magic, or fewer than two bytes,
// gives REPLY_BAD_MAGIC. Unknown commands and echoes of our own requests are still REPLY_HANDLED.
// Anything over 1024 bytes gives REPLY_RECV_ERROR.
TEST(ReplyHandler, DropsWhatIsNotAReplyWithoutCallback) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
    } cases[] = {
        {"foreign magic", Header(CMD_SEARCH_RESP, SEARCH_RESP_SIZE, 0x4845), REPLY_BAD_MAGIC},
        {"swapped magic", Header(CMD_SEARCH_RESP, SEARCH_RESP_SIZE, 0x4448), REPLY_BAD_MAGIC},
        {"unknown command", Header(0x0901, SEARCH_RESP_SIZE), REPLY_HANDLED},
        {"our own search request", Header(CMD_SEARCH_REQ, 4), REPLY_HANDLED},
        {"our own settings request", Header(CMD_SET_REQ, SET_REQ_SIZE), REPLY_HANDLED},
        {"empty", {}, REPLY_BAD_MAGIC},
        {"one byte", {0x44}, REPLY_BAD_MAGIC},
        {"longer than the buffer", Header(CMD_SEARCH_RESP, 1025), REPLY_RECV_ERROR},
        {"settings reply with code 4", Header(CMD_SET_RESP, SET_RESP_SIZE), REPLY_HANDLED},
    };
    // Sets the result code of the settings-reply case to 4. Unlike -7 in the previous test, this
    // code is dropped rather than handed on.
    cases[8].bytes[324] = 4;
    for (const Case& k : cases) {
        Collector c;
        EXPECT_EQ(HandleReplyDatagram(k.bytes.data(), k.bytes.size(), Collector::Callback, &c),
                  k.result)
            << k.what;
        EXPECT_TRUE(c.found.empty()) << k.what;
        EXPECT_TRUE(c.others.empty()) << k.what;
    }
    // Exactly 1024 bytes still fits the buffer.
    std::vector<uint8_t> full = Header(CMD_SEARCH_RESP, 1024);
    Collector c;
    EXPECT_EQ(HandleReplyDatagram(full.data(), full.size(), Collector::Callback, &c),
              REPLY_HANDLED);
    EXPECT_EQ(c.found.size(), 1u);
    // No callback registered: received and dropped.
    EXPECT_EQ(HandleReplyDatagram(full.data(), full.size(), nullptr, nullptr), REPLY_HANDLED);
}

TEST(SimFleet, CamerasAreDistinctAndCoverEveryModeClass) {
    std::vector<camsim::SimCamera> cams = camsim::MakeFleet(600);
    std::set<std::string> macs, uids, names, ips;
    std::set<int> modes;
    bool nonAscii = false, dhcp = false, fixed = false;
    for (const auto& c : cams) {
        macs.insert(std::string(c.mac.begin(), c.mac.end()));
        uids.insert(c.uid);
        names.insert(c.name);
        ips.insert(c.ip);
        CameraParams p = camsim::ParamsOf(c);
        // Passes the field size so the version text is read only within the fixed-width field.
        modes.insert(ModeClassOf(p.szVersion, sizeof p.szVersion));
        // Reads the bytes as unsigned char so that UTF-8 lead and continuation bytes compare as
        // 0x80 or above.
        for (unsigned char ch : c.name) nonAscii |= ch >= 0x80;
        (c.dhcp ? dhcp : fixed) = true;
    }
    EXPECT_EQ(macs.size(), 600u);
    EXPECT_EQ(uids.size(), 600u);
    EXPECT_EQ(names.size(), 600u);
    EXPECT_EQ(ips.size(), 600u);
    EXPECT_EQ(modes, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(nonAscii && dhcp && fixed);
    EXPECT_EQ(cams[0].ip, "127.0.10.1");
    EXPECT_EQ(cams[253].ip, "127.0.10.254");
    EXPECT_EQ(cams[254].ip, "127.0.11.1");
}

// A 40-character UID in its field keeps 31 characters plus the terminator. The 80-byte name loses
// the whole split two-byte character and keeps 78 bytes. The IP text is cut at 15 characters.
// szMask keeping its own first byte shows the cut did not spill into the next field.
TEST(SimFleet, ParamsOfCutsLongTextsInsideTheirFields) {
    camsim::SimCamera cam = camsim::MakeFleet(1)[0];
    cam.uid = std::string(40, 'U');
    cam.name = std::string(78, 'n') + "\xC3\xA9";  // 80 bytes, the last character split
    cam.ip = "255.255.255.255x";
    CameraParams p = camsim::ParamsOf(cam);
    EXPECT_EQ(zv::FieldText(p.szUid), std::string(31, 'U'));
    EXPECT_EQ(zv::FieldText(p.szName), std::string(78, 'n'));  // no half character
    EXPECT_EQ(zv::FieldText(p.szIP), "255.255.255.255");
    EXPECT_EQ(p.szMask[0], '2');  // the next field is untouched
}

}  // namespace

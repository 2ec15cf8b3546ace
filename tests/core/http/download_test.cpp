// CCgiSock's download against the simulated firmware catalogue over loopback sockets.
#include <gtest/gtest.h>

#include <cstring>

#include "camsim_fixture.h"
#include "http/cgi_oper.h"
#include "http/cgi_sock.h"
#include "http/json_handle.h"

using Clock = std::chrono::steady_clock;

class Download : public ::testing::Test {
protected:
    void SetUp() override {
        m_cat.AddEntry("48.1.2.3", "48.1.2.4", "127.0.20.2", "/firmware/48.1.2.4.bin", true);
        ASSERT_TRUE(m_cat.Start());
    }
    // Names the entry added in SetUp; a different version in the same path gets the 404 used
    // below.
    const std::string m_url = "http://127.0.20.1:808/firmware/48.1.2.3/cn";
    camsim::CatalogueServer m_cat{"127.0.20.1"};
};

TEST_F(Download, CatalogueEntryIsReadEndToEnd) {
    CCgiOper op;
    char buf[512] = {};
    int code = -1, len = 0;
    // The zeroed buffer makes the reply a C string, so len must equal its strlen.
    ASSERT_EQ(op.DownloadFile(m_url, 5, buf, sizeof buf, code, len), 1);
    EXPECT_EQ(code, RET_OK);
    std::string text = buf;
    EXPECT_EQ(len, static_cast<int>(text.size()));
    EXPECT_TRUE(text.starts_with("{name:")) << text;  // bare keys
    CJsonHandle json;
    std::wstring name, server, file;
    ASSERT_EQ(json.ParseFirmwareInfo(std::wstring(text.begin(), text.end()), name, server, file),
              1);
    EXPECT_EQ(name, L"48.1.2.4");
    EXPECT_EQ(server, L"127.0.20.2");
    EXPECT_EQ(file, L"/firmware/48.1.2.4.bin");
    // An unknown version: 404 with a body the reader does not accept.
    std::memset(buf, 0, sizeof buf);
    // The buffer was cleared first, so the parser sees only this reply and not the earlier entry's
    // text.
    op.DownloadFile("http://127.0.20.1:808/firmware/9.9.9/cn", 5, buf, sizeof buf, code, len);
    text = buf;
    EXPECT_EQ(json.ParseFirmwareInfo(std::wstring(text.begin(), text.end()), name, server, file),
              0);
}

// The chunked fault sends the reply in pieces. The buffer must start with the body, while
// m_strReply keeps the first piece's text, status line included.
TEST_F(Download, BodyInSeveralChunksReachesTheBufferWithoutHeader) {
    m_cat.SetFault(camsim::kFaultChunked, 3, 150);
    CCgiSock s;
    char buf[512] = {};
    ASSERT_EQ(s.SendCgiCmd_DownloadFile(m_url, 5, buf, sizeof buf), 1);
    EXPECT_TRUE(std::string(buf).starts_with("{name:\"48.1.2.4\","));
    EXPECT_EQ(static_cast<int>(strlen(buf)), s.m_nContentLen);
    EXPECT_TRUE(s.m_strReply.starts_with("HTTP/1.1 200 OK"));  // the first chunk as text
}

TEST_F(Download, RepliesFramedAnyWayReachTheBufferWhole) {
    CCgiSock s;
    char buf[512];
    for (int fault : {camsim::kFaultNoLength, camsim::kFaultChunkedBody, camsim::kFaultLowerCase,
                      camsim::kFaultSplitHead}) {
        m_cat.SetFault(fault, 3, 100);
        // Filling with 'Z' before each run makes stale bytes or a missing terminator show up in
        // the starts_with, ends_with and strlen checks.
        std::memset(buf, 'Z', sizeof buf);
        EXPECT_EQ(s.SendCgiCmd_DownloadFile(m_url, 2, buf, sizeof buf), 1) << fault;
        EXPECT_EQ(s.m_nRetVal, RET_OK) << fault;
        EXPECT_TRUE(std::string(buf).starts_with("{name:\"48.1.2.4\",")) << fault << buf;
        EXPECT_TRUE(std::string(buf).ends_with(":4194304}")) << fault << buf;
        EXPECT_EQ(s.m_nContentLen, static_cast<int>(strlen(buf))) << fault;
    }
    // Closed inside the header (49 or 50 bytes alike): code 8 at once.
    for (int cut : {49, 50}) {
        // A cut of 49 or 50 bytes closes the connection inside the header; the call must fail with
        // RET_REPLY_TIMEOUT within 2000 ms.
        m_cat.SetFault(camsim::kFaultShortReply, 3, 100, cut);
        auto t0 = Clock::now();
        EXPECT_EQ(s.SendCgiCmd_DownloadFile(m_url, 3, buf, sizeof buf), 0);
        EXPECT_EQ(s.m_nRetVal, RET_REPLY_TIMEOUT);
        EXPECT_LT(MsSince(t0), 2000);
    }
}

TEST_F(Download, LongerBodyIsCutAtTheBufferAndFails) {
    char area[64];
    std::memset(area, 'Z', sizeof area);
    CCgiSock s;
    // Only 16 of the 64 bytes are offered: 15 body bytes and a zero fill them, area[16] still
    // holding 'Z' shows nothing was written past, and m_nContentLen reports the longer body.
    EXPECT_EQ(s.SendCgiCmd_DownloadFile(m_url, 5, area, 16), 0);
    EXPECT_EQ(s.m_nRetVal, RET_FAILED);
    EXPECT_EQ(std::string(area), "{name:\"48.1.2.4");  // 15 bytes and the zero
    EXPECT_EQ(area[16], 'Z');                          // nothing past the buffer
    EXPECT_GT(s.m_nContentLen, 16);
    // No buffer at all: nothing copied, still read to the end.
    EXPECT_EQ(s.SendCgiCmd_DownloadFile(m_url, 5, nullptr, 0), 1);
}

TEST_F(Download, AbortLeavesSent) {
    m_cat.SetFault(camsim::kFaultChunked, 2, 3000);
    CCgiSock s;
    char buf[512] = {};
    int bRet = -1;
    long long ms =
        AbortAfter(s, 300, [&] { bRet = s.SendCgiCmd_DownloadFile(m_url, 5, buf, sizeof buf); });
    EXPECT_LT(ms, kPromptMs);
    EXPECT_EQ(bRet, 0);
    EXPECT_EQ(s.m_nRetVal, RET_SENT);
}

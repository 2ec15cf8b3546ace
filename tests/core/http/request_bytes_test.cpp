// The requests on the wire, byte for byte, recorded by a server that parses nothing.
#include <gtest/gtest.h>

#include <regex>

#include "camsim_fixture.h"
#include "http/cgi_sock.h"
#include "raw_recorder.h"

namespace {

// The text GET sends the path and query exactly as given, with %c untouched. Host carries no port
// because the port is 80, "Connection:Close" has no space, and the blank line ends the request
// with nothing after it.
TEST(RequestBytes, TextGet) {
    // Each test binds its own 127.0.30.x address, so recorders of different tests never share a
    // listening socket.
    RawRecorder rec("127.0.30.1", 80, ReplyWith("var result=\"ok\";\r\n"));
    ASSERT_TRUE(rec.Ok());
    CCgiSock s;
    ASSERT_EQ(s.SendCgiCmd("http://127.0.30.1/get_status.cgi?user=a&pwd=b%c", 5), 1);
    EXPECT_EQ(s.m_strReply, "var result=\"ok\";\r\n") << "a reply of 58 bytes is an answer";
    EXPECT_EQ(rec.Requests(),
              std::vector<std::string>{"GET /get_status.cgi?user=a&pwd=b%c HTTP/1.1\r\n"
                                       "Host: 127.0.30.1\r\n"
                                       "Connection:Close\r\n\r\n"});
}

// The download request names the port in Host because it is not 80 and sends Accept and User-Agent
// lines but no Connection line. The reply body lands in buf as a C string.
TEST(RequestBytes, Download) {
    RawRecorder rec("127.0.30.2", 808, ReplyWith("{\"name\":\"1\",\"x\":2}"));
    ASSERT_TRUE(rec.Ok());
    CCgiSock s;
    char buf[512] = {};
    ASSERT_EQ(
        s.SendCgiCmd_DownloadFile("http://127.0.30.2:808/firmware/48.1.2.3/cn", 5, buf, sizeof buf),
        1);
    EXPECT_STREQ(buf, "{\"name\":\"1\",\"x\":2}");
    EXPECT_EQ(rec.Requests(),
              std::vector<std::string>{"GET /firmware/48.1.2.3/cn HTTP/1.1\r\n"
                                       "Host: 127.0.30.2:808\r\n"
                                       "Accept: text/html, */*\r\n"
                                       "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                                       "\r\n"});
}

TEST(RequestBytes, UploadHeaderLinesPartsAndBoundaries) {
    RawRecorder rec("127.0.30.3", 81, ReplyWith("var result=\"ok\";\r\n"));
    ASSERT_TRUE(rec.Ok());
    std::string path = WriteFile("golden.bin", 5000);
    // The bytes WriteFile put in the file are read back, so the expected body carries them
    // exactly.
    std::string file(5000, '\0');
    {
        std::ifstream in(path, std::ios::binary);
        in.read(file.data(), 5000);
    }
    CCgiSock s;
    ASSERT_EQ(s.SendCgiCmd_UpgradeFile("http://127.0.30.3:81/upgrade_htmls.cgi?user=a&pwd=b", 5,
                                       std::wstring(path.begin(), path.end()), L""),
              1);
    EXPECT_EQ(s.m_nRetVal, RET_OK);
    std::vector<std::string> got = rec.Requests();
    ASSERT_EQ(got.size(), 1u);
    // The boundary comes from the clock: take it from the request, check its shape.
    std::smatch m;
    // The declared boundary is eight dashes and 15 to 17 digits. The body's delimiters add the two
    // dashes of multipart, hence ten dashes before the digits in the part and the closing line.
    ASSERT_TRUE(std::regex_search(got[0], m, std::regex("boundary=--------([0-9]+)\r\n")));
    const std::string b = m[1];
    EXPECT_GE(b.size(), 15u);
    EXPECT_LE(b.size(), 17u);
    const std::string part =
        "----------" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + path +
        "\"\r\nContent-Type: application/x-zip-compressed\r\n"
        "Content-Transfer-Encoding: binary\r\n\r\n";
    const std::string closing = "\r\n----------" + b + "--\r\n";
    // Content-Length counts the part header, the file and the closing line: part.size() + 5000 +
    // closing.size().
    const std::string head =
        "POST /upgrade_htmls.cgi?user=a&pwd=b HTTP/1.0\r\n"
        "Connection: keep-alive\r\n"
        "Content-Type: multipart/form-data; boundary=--------" +
        b + "\r\nContent-Length: " + std::to_string(part.size() + file.size() + closing.size()) +
        "\r\nHost: 127.0.30.3:81\r\n"
        "Content-Md5: \r\n"
        "Accept: image/gif, image/jpeg, image/pjpeg, image/pjpeg, "
        "application/x-shockwave-flash, */*\r\n"
        "Accept-Encoding: gzip,deflate\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n";
    const std::string expected = head + part + file + closing;
    // Sizes are checked first because std::mismatch walks the recording only as far as the
    // expected bytes. Without this check, extra recorded bytes would pass unnoticed and a shorter
    // recording would be read past its end.
    ASSERT_EQ(got[0].size(), expected.size());
    size_t diff =
        std::mismatch(expected.begin(), expected.end(), got[0].begin()).first - expected.begin();
    // The message shows the recorded bytes up to 40 past the first difference.
    EXPECT_EQ(diff, expected.size()) << "first difference at byte " << diff << ": "
                                     << got[0].substr(0, std::min(diff + 40, got[0].size()));
}

// A strict HTTP/1.1 server refuses a request without Host (400) and takes every request
// of ours: the text GET on port 80 and on another, the download and the upload.
TEST(RequestBytes, StrictServerTakesEveryRequest) {
    camsim::Fleet fleet;
    for (uint16_t port : {80, 81}) {
        camsim::SimCamera c = TestCam("127.0.30." + std::to_string(port - 70), port);
        c.strictHost = true;
        fleet.Add(c);
    }
    camsim::WebServers web(fleet);
    ASSERT_TRUE(web.Start());
    camsim::CatalogueServer cat("127.0.30.12");
    cat.AddEntry("48.1.2.3", "48.1.2.4", "127.0.30.12", "/fw.bin", false);
    cat.SetRefusal(true, 0);
    ASSERT_TRUE(cat.Start());
    // Bare requests without Host must first get 400 from both servers, so the later successes show
    // that each of our requests carries a Host line they accept.
    const std::string bare = "GET /get_status.cgi?user=admin&pwd=123456 HTTP/1.1\r\n\r\n";
    EXPECT_TRUE(RawExchange("127.0.30.10", 80, bare).starts_with("HTTP/1.1 400 ")) << "the knob";
    EXPECT_TRUE(RawExchange("127.0.30.12", 808, "GET /firmware/48.1.2.3/cn HTTP/1.1\r\n\r\n")
                    .starts_with("HTTP/1.1 400 "));

    CCgiSock s;
    for (const char* url : {"http://127.0.30.10/get_status.cgi?user=admin&pwd=123456",
                            "http://127.0.30.11:81/get_status.cgi?user=admin&pwd=123456"}) {
        EXPECT_EQ(s.SendCgiCmd(url, 5), 1) << url;
        EXPECT_NE(s.m_strReply.find("var sys_ver=\"48.1.2.3\""), std::string::npos) << url;
    }
    char buf[512] = {};
    EXPECT_EQ(s.SendCgiCmd_DownloadFile("http://127.0.30.12:808/firmware/48.1.2.3/cn", 5, buf,
                                        sizeof buf),
              1);
    std::string path = WriteFile("strict.bin", 3000);
    EXPECT_EQ(s.SendCgiCmd_UpgradeFile("http://127.0.30.11:81/upgrade_htmls.cgi?user=admin&pwd=123456",
                                       5, std::wstring(path.begin(), path.end()), L""),
              1);
    EXPECT_EQ(s.m_nRetVal.load(), RET_OK);
    web.Stop();
    cat.Stop();
}

// A camera that refuses an upload as soon as it has read the header (and reads nothing
// more) is heard before the whole image has gone out: far more than the socket buffers
// hold stays unsent.
TEST(RequestBytes, UploadRefusedAtTheHeaderStopsSending) {
    camsim::Fleet fleet;
    camsim::SimCamera c = TestCam("127.0.30.13");
    c.httpStatus = 401;
    fleet.Add(c);
    camsim::WebServers web(fleet);
    ASSERT_TRUE(web.Start());
    // 32 MiB, 32 << 20 = 33554432 bytes, so a sent count under half of it shows the upload stopped
    // on the 401 instead of running to its end.
    const long long size = 32LL << 20;
    std::string path = WriteFile("refused.bin", static_cast<size_t>(size));
    CCgiSock s;
    EXPECT_EQ(s.SendCgiCmd_UpgradeFile("http://127.0.30.13/upgrade_firmware.cgi?user=a&pwd=b", 5,
                                       std::wstring(path.begin(), path.end()), L""),
              0);
    // A 401 maps to RET_AUTH_FAILED, the same mapping the StatusLineCode table expects.
    EXPECT_EQ(s.m_nRetVal.load(), RET_AUTH_FAILED);
    EXPECT_LT(s.m_nUploadSent.load(), size / 2);
    EXPECT_EQ(s.m_strReply, "") << "an error page is no reply text";
    web.Stop();
}

}  // namespace

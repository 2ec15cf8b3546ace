// The requests on the wire, byte for byte, recorded by a server that parses nothing.
#include <gtest/gtest.h>

#include <regex>

#include "camsim_fixture.h"
#include "http/cgi_sock.h"
#include "raw_recorder.h"

namespace {

TEST(RequestBytes, TextGet) {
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
    ASSERT_TRUE(std::regex_search(got[0], m, std::regex("boundary=--------([0-9]+)\r\n")));
    const std::string b = m[1];
    EXPECT_GE(b.size(), 15u);
    EXPECT_LE(b.size(), 17u);
    const std::string part =
        "----------" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + path +
        "\"\r\nContent-Type: application/x-zip-compressed\r\n"
        "Content-Transfer-Encoding: binary\r\n\r\n";
    const std::string closing = "\r\n----------" + b + "--\r\n";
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
    ASSERT_EQ(got[0].size(), expected.size());
    size_t diff =
        std::mismatch(expected.begin(), expected.end(), got[0].begin()).first - expected.begin();
    EXPECT_EQ(diff, expected.size()) << "first difference at byte " << diff << ": "
                                     << got[0].substr(0, std::min(diff + 40, got[0].size()));
}

}  // namespace

// The transport's parsers over plain bytes: URL split and the reply framing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "http/http_parse.h"
#include "http/http_reply.h"
#include "http/result_codes.h"

using namespace zv::http;

// One row of the URL table: the input, whether ParseUrl should accept it, and the host, port and
// path it should yield. The three parts are compared only for accepted rows, so refused rows carry
// empty placeholders.
struct UrlCase {
    std::string url;
    bool ok;
    std::string host;
    int port;
    std::string path;
};

TEST(ParseUrl, Table) {
    // These two hosts pin the length limit the table fixes: a 19-byte host is taken with or
    // without a port, and a 20-byte one is refused either way.
    const std::string host19(19, 'h'), host20(20, 'h');
    const std::vector<UrlCase> cases = {
        {"http://192.168.1.20/get_status.cgi?user=a", true, "192.168.1.20", 80,
         "/get_status.cgi?user=a"},
        {"http://192.168.1.20:81/x/y", true, "192.168.1.20", 81, "/x/y"},
        {"http://cam.local:8080/", true, "cam.local", 8080, "/"},
        {"http://h:81abc/p", true, "h", 81, "/p"},  // atoi reading of the port
        {"http://h:/p", true, "h", 0, "/p"},        // no digits: port 0
        {"http://" + host19 + "/p", true, host19, 80, "/p"},
        {"http://" + host19 + ":1/p", true, host19, 1, "/p"},
        {"http://" + host20 + "/p", false, "", 0, ""},
        {"http://" + host20 + ":81/p", false, "", 0, ""},
        {"http://192.168.1.20", false, "", 0, ""},  // no slash after the host
        {"http://192.168.1.20:81", false, "", 0, ""},
        {"http:///p", false, "", 0, ""},  // empty host
        {"http://:81/p", false, "", 0, ""},
        {"https://h/p", false, "", 0, ""},
        {"ftp://h/p", false, "", 0, ""},
        {"", false, "", 0, ""},
        {"xhttp://h/p", false, "", 0, ""},
        // The scheme only counts at the front: seven bytes of anything before a host are
        // no URL, even with "http://" further on.
        {"1234567cam/p?next=http://x/", false, "", 0, ""},
        {" http://h/p", false, "", 0, ""},
        {"http://h:70000/p", false, "", 0, ""},  // would wrap to another port
        {"http://h:-1/p", false, "", 0, ""},
        // Control characters could add header lines of their own.
        {"http://h/p\r\nX-Injected: 1", false, "", 0, ""},
        {"http://h/p\nX: 1", false, "", 0, ""},
        {"http://h/p\tq", false, "", 0, ""},
        {std::string("http://h/p\0q", 12), false, "", 0, ""},
        {"http://h/p\x7f", false, "", 0, ""},
    };
    // ASSERT rather than EXPECT: a wrong verdict ends the test at the first bad row, named by its
    // URL, instead of going on to compare parts that were never filled.
    for (const UrlCase& c : cases) {
        // A fresh UrlParts per row, so an accepted row cannot pass on values left by the row
        // before.
        UrlParts p;
        ASSERT_EQ(ParseUrl(c.url, p), c.ok) << c.url;
        if (!c.ok) continue;
        EXPECT_EQ(p.host, c.host) << c.url;
        EXPECT_EQ(p.port, c.port) << c.url;
        EXPECT_EQ(p.path, c.path) << c.url;
    }
}

// One framing case: the bytes as a peer would send them, whether it then closes, and the state,
// body and ContentLength expected for every piece size. A ContentLength of -1 stands for no
// announced length: chunked, unsized or not yet parsed.
struct ReplyCase {
    const char* name;
    std::string bytes;
    bool close;  // the peer closes after the bytes
    ReplyReader::State state;
    // Everything the reader handed out, including the part of a body given before a failure, as in
    // the truncated and overlong-chunk rows.
    std::string body;
    int64_t contentLength;
};

// Feeds bytes in pieces of n, as the network may cut them; closes when asked.
static ReplyReader::State FeedInPieces(ReplyReader& r, const std::string& bytes, size_t n,
                                       bool close, std::string& body) {
    // Feeding stops as soon as the reader has Ended, so bytes past a finished reply are never
    // offered. The last piece is cut to what remains: 10 bytes in pieces of 3 go as 3, 3, 3 and 1.
    for (size_t at = 0; at < bytes.size() && !r.Ended(); at += n)
        r.Feed(bytes.data() + at, std::min(n, bytes.size() - at), body);
    // Close gives the verdict once the peer has gone; the table shows it ending an unsized body
    // (kDone) or cutting one short (kTruncated, kNoHead). Without a close, the state is read as it
    // stands.
    return close ? r.Close() : r.Current();
}

// The rows show the masking rule. The value of a pwd or loginpas key, matched in any case, becomes
// *** up to the next '&' or the end, so the CR LF and Host line inside an unended value vanish
// with it. A key counts only whole and only right after '?' or '&', and '&' is enough even outside
// a URL.
TEST(UrlForTrace, PasswordValuesNeverReachTheTrace) {
    const struct {
        std::string url, traced;
    } cases[] = {
        {"http://h/set.cgi?user=admin&pwd=s3cret&loginuse=admin&loginpas=s3cret",
         "http://h/set.cgi?user=admin&pwd=***&loginuse=admin&loginpas=***"},
        {"http://h/a.cgi?x=1&PWD=a%26b&LoginPas=&y=2", "http://h/a.cgi?x=1&PWD=***&LoginPas=***&y=2"},
        {"http://h/a.cgi?pwd=x\r\nHost: evil", "http://h/a.cgi?pwd=***"},
        // Only whole keys: "oldpwd=" and a path segment are no password parameters.
        {"http://h/pwd=/x?oldpwd=1&pwd2=3", "http://h/pwd=/x?oldpwd=1&pwd2=3"},
        {"not a url &pwd=a&", "not a url &pwd=***&"},
        // A '?' inside the value does not end it.
        {"http://h/a.cgi?user=u&pwd=a?b?c&x=1", "http://h/a.cgi?user=u&pwd=***&x=1"},
        {"http://h/a.cgi?pwd=&&pwd=", "http://h/a.cgi?pwd=***&&pwd=***"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlForTrace(c.url), c.traced) << c.url;
}

TEST(ReplyReader, SameOutcomeHoweverTheBytesAreCut) {
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // Worked chunked row: hex sizes 4 and 9 give "Wiki" and "pedia in ", 13 bytes, while the
    // ";x=y" extension and the trailer are skipped. A Transfer-Encoding naming chunked, as in
    // "gzip, Chunked", overrides Content-Length 99, and a 204 has no body whatever its length. An
    // announced length past kBodyMax reports kBodyMax + 1, and a header over kHeadMax is kBadHead,
    // not kTooLong.
    const std::vector<ReplyCase> cases = {
        {"Content-Length", ok + "Content-Length: 10\r\n\r\n0123456789", false, ReplyReader::kDone,
         "0123456789", 10},
        {"name in lower case", ok + "content-length: 4\r\n\r\nabcd", false, ReplyReader::kDone,
         "abcd", 4},
        {"name in capitals, value padded", ok + "CONTENT-LENGTH:\t 4 \r\n\r\nabcd", false,
         ReplyReader::kDone, "abcd", 4},
        {"bytes after the announced length are ignored", ok + "Content-Length: 4\r\n\r\nabcdef",
         false, ReplyReader::kDone, "abcd", 4},
        {"chunked, with extension and trailer",
         ok + "Transfer-Encoding: chunked\r\n\r\n4;x=y\r\nWiki\r\n9\r\npedia in \r\n"
              "0\r\nX-Trailer: 1\r\n\r\n",
         false, ReplyReader::kDone, "Wikipedia in ", -1},
        {"chunked wins over a length",
         ok + "Content-Length: 99\r\ntransfer-encoding: gzip, Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         false, ReplyReader::kDone, "abc", -1},
        {"bare line feeds", "HTTP/1.0 200 OK\nContent-Length: 3\n\nabc", false, ReplyReader::kDone,
         "abc", 3},
        {"empty body", ok + "Content-Length: 0\r\n\r\n", false, ReplyReader::kDone, "", 0},
        {"interim reply first",
         "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nhi", false,
         ReplyReader::kDone, "hi", 2},
        {"no body for 204", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", false,
         ReplyReader::kDone, "", 0},
        {"unsized body ends with the close", ok + "Server: x\r\n\r\nvar result=\"ok\";", true,
         ReplyReader::kDone, "var result=\"ok\";", -1},
        {"unsized body still open", ok + "\r\nabc", false, ReplyReader::kBody, "abc", -1},
        {"header not complete yet", ok + "Content-Len", false, ReplyReader::kHead, "", -1},
        {"closed inside the header", ok + "Content-Length: 3\r\n", true, ReplyReader::kNoHead, "",
         -1},
        {"closed before any byte", "", true, ReplyReader::kNoHead, "", -1},
        {"no status line", "var result=\"ok\";\r\n\r\n", false, ReplyReader::kBadHead, "", -1},
        {"length not a number", ok + "Content-Length: 12abc\r\n\r\n", false, ReplyReader::kBadHead,
         "", -1},
        {"negative length", ok + "Content-Length: -5\r\n\r\n", false, ReplyReader::kBadHead, "",
         -1},
        {"two different lengths", ok + "Content-Length: 3\r\nContent-length: 4\r\n\r\nabcd", false,
         ReplyReader::kBadHead, "", -1},
        {"closed before the announced length", ok + "Content-Length: 10\r\n\r\nabcd", true,
         ReplyReader::kTruncated, "abcd", 10},
        {"closed before the last chunk", ok + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n",
         true, ReplyReader::kTruncated, "abc", -1},
        {"chunk size not hex", ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\nabc", false,
         ReplyReader::kBadBody, "", -1},
        {"chunk data longer than its size",
         ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", false,
         ReplyReader::kBadBody, "ab", -1},
        {"announced length over the bound", ok + "Content-Length: 99999999999999999999999\r\n\r\n",
         false, ReplyReader::kTooLong, "", static_cast<int64_t>(kBodyMax) + 1},
        {"chunk size over the bound",
         ok + "Transfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\n", false,
         ReplyReader::kTooLong, "", -1},
        {"header longer than the text buffer", ok + "X: " + std::string(kHeadMax, 'h'), false,
         ReplyReader::kBadHead, "", -1},
    };
    // Each row is fed whole and cut every way: one-byte pieces split every CR LF and hex size, the
    // odd sizes cut at shifting points, and the largest piece delivers short rows in one call. The
    // outcome must not depend on where the cuts fall.
    for (const ReplyCase& c : cases) {
        for (size_t piece :
             {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, size_t{100000}}) {
            // A new reader and body per run, so no state carries from one piece size to the next.
            ReplyReader r;
            std::string body;
            EXPECT_EQ(FeedInPieces(r, c.bytes, piece, c.close, body), c.state)
                << c.name << ", pieces of " << piece;
            EXPECT_EQ(body, c.body) << c.name << ", pieces of " << piece;
            // The length is compared only in these three states. For head-phase failures and
            // kBadBody the table's value is not checked.
            if (c.state == ReplyReader::kDone || c.state == ReplyReader::kTruncated ||
                c.state == ReplyReader::kTooLong) {
                EXPECT_EQ(r.ContentLength(), c.contentLength) << c.name;
            }
        }
    }
}

// One Feed carries an interim 100 reply, the final header and five body bytes. Head keeps only the
// final header, blank line included, Status gives its code, and BodyBytes counts the body.
TEST(ReplyReader, KeepsTheFinalHeaderAndCountsTheBody) {
    ReplyReader r;
    std::string body;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
    r.Feed(("HTTP/1.1 100 Continue\r\n\r\n" + head + "12345").data(), 27 + head.size() + 5, body);
    EXPECT_EQ(r.Current(), ReplyReader::kDone);
    EXPECT_EQ(r.Head(), head);
    EXPECT_EQ(r.Status(), 200);
    EXPECT_EQ(r.BodyBytes(), 5u);
}

// HTTP/1.0 with neither Content-Length nor chunking gives a body that runs to the close, so only
// the byte count can bound it. The loop feeds 64 KiB blocks while the total so far is at most
// kBodyMax, so the last block takes the total past kBodyMax whether or not kBodyMax is a multiple
// of the block.
TEST(ReplyReader, UnsizedBodyOverTheBoundIsRefused) {
    ReplyReader r;
    std::string body;
    const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
    r.Feed(head.data(), head.size(), body);
    std::string block(64 * 1024, 'x');
    for (size_t total = 0; total <= kBodyMax && !r.Ended(); total += block.size()) {
        // The reader appends to body, so clearing it keeps the test's copy at one block instead of
        // the whole stream.
        body.clear();
        r.Feed(block.data(), block.size(), body);
    }
    EXPECT_EQ(r.Current(), ReplyReader::kTooLong);
}

// The rows expect 2xx to become RET_OK, 401 and 403 RET_AUTH_FAILED, and 404 RET_NOT_FOUND. Other
// codes from 300 to 599 pass through unchanged. Anything under 200 or over 599, 0 included,
// becomes RET_BAD_HEADER.
TEST(StatusLineCode, EveryKindOfStatus) {
    const std::pair<int, int> cases[] = {
        {200, RET_OK},         {204, RET_OK},         {299, RET_OK},         {301, 301},
        {302, 302},            {304, 304},            {400, 400},            {401, RET_AUTH_FAILED},
        {403, RET_AUTH_FAILED}, {404, RET_NOT_FOUND}, {500, 500},            {599, 599},
        {101, RET_BAD_HEADER}, {199, RET_BAD_HEADER}, {600, RET_BAD_HEADER}, {0, RET_BAD_HEADER},
    };
    for (auto [status, code] : cases) EXPECT_EQ(StatusLineCode(status), code) << status;
}

// The year comes in four digits, then month, day, hour, minute and second in two each, then the
// milliseconds unpadded. (2021, 1, 2, 3, 4, 5, 7) gives 2021 01 02 03 04 05 7, so a boundary is 15
// to 17 digits.
TEST(Boundary, DigitsOfTheLocalTime) {
    EXPECT_EQ(FormatBoundary(2021, 5, 1, 10, 20, 30, 123), L"20210501102030123");
    // Two adjacent literals join into one; the split only sets the single millisecond digit 0
    // apart from the 14 date digits.
    EXPECT_EQ(FormatBoundary(2021, 12, 31, 23, 59, 59, 0),
              L"20211231235959"
              L"0");
    EXPECT_EQ(FormatBoundary(2021, 1, 2, 3, 4, 5, 7), L"202101020304057");
}

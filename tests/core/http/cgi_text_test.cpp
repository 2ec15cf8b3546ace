// CGI reply reading: the statement tokenizer, the word rules and the result verdicts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/http_parse.h"

using namespace zv::http;

// Each case feeds a whole reply to ParseCgiTokens and names the exact map it must produce, so an
// extra or missing key fails the case just as a wrong value does.
struct TokenCase {
    const char* name;
    std::string reply;
    CgiParamMap expected;
};

TEST(CgiTokens, Table) {
    const std::string long252(252, 'v');
    // The length cases pin the limits by their sums: "var k=" plus 250 bytes is 256 and is kept,
    // "k=" plus 254 is also 256 but is dropped, and "var k=" plus 251 is 257 and is dropped;
    // likewise "a=1" (3 bytes) and "ab=2" (4) vanish while "abc=3" (5) stays.
    const std::vector<TokenCase> cases = {
        {"var statements, quotes removed",
         "var result=\"ok\";\r\nvar sys_ver=\"48.1.2.3\";\r\n",
         {{L"result", L"ok"}, {L"sys_ver", L"48.1.2.3"}}},
        {"header lines without = are ignored, with = they count",
         "HTTP/1.1 200 OK\r\nCache-Control: max-age=0\r\n\r\nvar a=\"1\";",
         {{L"Cache-Control: max-age", L"0"}, {L"a", L"1"}}},
        {"no var prefix", "name=cam1;port=81", {{L"name", L"cam1"}, {L"port", L"81"}}},
        {"a key that begins with var loses four characters", "variable=5", {{L"able", L"5"}}},
        {"spaces around = stay", "var k = \"v\";", {{L"k ", L" v"}}},
        {"later key wins", "var x=\"1\";var x=\"2\";", {{L"x", L"2"}}},
        {"; inside a value cuts it", "var x=\"a;b\";", {{L"x", L"a"}}},
        {"apostrophes and quotes disappear", "var x='it\"s';", {{L"x", L"its"}}},
        {"tokens of 4 bytes or fewer skipped", "a=1;ab=2;abc=3", {{L"abc", L"3"}}},
        {"= first is skipped", "=value1;var =5;", {}},
        {"no = skipped", "just words here", {}},
        {"runs of separators", ";;;\r\n\r\nvar q=\"1\";;;\n\n", {{L"q", L"1"}}},
        {"256-byte token with var fits",
         "var k=" + std::string(250, 'v'),
         {{L"k", std::wstring(250, L'v')}}},
        {"256-byte token without var does not", "k=" + std::string(254, 'v'), {}},
        {"257-byte token skipped", "var k=" + std::string(251, 'v'), {}},
        {"empty value", "var empty=;", {{L"empty", L""}}},
        {"case matters", "var Key=1;var key=2;", {{L"Key", L"1"}, {L"key", L"2"}}},
    };
    // A fresh map per case keeps keys from one reply out of the next comparison, and the case name
    // tags any failure.
    for (const TokenCase& c : cases) {
        CgiParamMap map;
        ParseCgiTokens(c.reply, map);
        EXPECT_EQ(map, c.expected) << c.name;
    }
}

// transport is the code handed in from the connection, result the expected return, and code the
// value the verdict must write back.
struct VerdictCase {
    const char* body;
    int transport;
    int result;
    int code;
};

// The cases follow the rule order: an "ok" or result=0 anywhere wins first, Auth Failed gives code
// 3, and a reply no rule settles returns 0 with the transport code, where a transport code of 0
// becomes 1.
TEST(CommandVerdict, RulesInOrder) {
    const std::vector<VerdictCase> cases = {
        {"var result=\"ok\";", 0, 1, 0},
        {"var result=0;", 0, 1, 0},
        {"var result=\"bad\"; var note=\"look\";", 0, 1, 0},  // "ok" anywhere counts
        {"var result=\"ok\"; Auth Failed", 0, 1, 0},          // rule 1 before rule 2
        {"var result=\"Auth Failed\";", 0, 0, 3},
        {"var result=\"OK\";", 0, 0, 1},  // capitals: no rule 1, rule 5 gives 1
        {"var result=\"failed\";", 0, 0, 1},
        {"var result=\"error\";", 0, 0, 1},
        {"var result=-1;", 0, 0, 1},
        {"var response=-1;", 0, 0, 1},
        {"var response=1;", 0, 0, 1},  // no rule: the transport code, 0 -> 1
        {"var something=\"else\";", 0, 0, 1},
        {"", 7, 0, 7},  // nothing received: transport code
        {"", 13, 0, 13},
        {"   \r\n  var result=\"ok\"  \r\n", 0, 1, 0},
    };
    for (const VerdictCase& c : cases) {
        // -99 is not a verdict code, so a call that leaves code unset fails the second check.
        int code = -99;
        EXPECT_EQ(CommandVerdict(VerdictText(c.body), c.transport, code), c.result) << c.body;
        EXPECT_EQ(code, c.code) << c.body;
    }
}

// "var result=\"x\";" is 15 characters, so the trailing "ok" starts at 315; in the second string,
// 250 dots and "result" fill 256 characters, which pushes "ok" past the window and leaves failure
// code 1.
TEST(CommandVerdict, LooksAtTheFirst255CharactersOnly) {
    std::string padded = "var result=\"x\";" + std::string(300, ' ') + "ok";
    int code = 0;
    EXPECT_EQ(CommandVerdict(VerdictText(padded), 0, code), 0);
    std::string early = std::string(250, '.') + "result" + "ok";  // "ok" past character 255
    EXPECT_EQ(CommandVerdict(VerdictText(early), 0, code), 0);
    EXPECT_EQ(code, 1);
}

// UploadVerdict takes no transport code: here both an empty body and one with no result end as
// failure code 1, and response=-1 gets no special rule.
TEST(UploadVerdict, OkAuthOrFailure) {
    const std::vector<VerdictCase> cases = {
        {"var result=\"ok\";", 0, 1, 0},
        {"result=0", 0, 1, 0},
        {"var result=\"Auth Failed\";", 0, 0, 3},
        {"var response=-1;", 0, 0, 1},  // no "response" rule for uploads
        {"upload done", 0, 0, 1},       // no result: failure, never the transport code
        {"", 0, 0, 1},
    };
    for (const VerdictCase& c : cases) {
        int code = -99;
        EXPECT_EQ(UploadVerdict(VerdictText(c.body), code), c.result) << c.body;
        EXPECT_EQ(code, c.code) << c.body;
    }
}

// One body, two verdicts; the table always calls the command side with transport code 0, so its
// failures show code 1.
struct ReplyVerdictCase {
    const char* body;
    int command;  // result, code of a command reply (transport code 0)
    int commandCode;
    int upload;  // result, code of an upload reply
    int uploadCode;
};

// Real-looking reply bodies: a readable result value decides, whatever words stand
// elsewhere; only without one do the word rules apply.
TEST(ReplyVerdict, ResultValueDecidesBeforeAnyWord) {
    // The second case shows why the value comes first: "broken" contains "ok", yet the readable
    // value "failed: image broken" makes both verdicts fail. When two result lines appear, the
    // last one decides.
    const std::vector<ReplyVerdictCase> cases = {
        {"var result=\"ok\";\r\n", 1, 0, 1, 0},
        {"var result=\"failed: image broken\";\r\n", 0, 1, 0, 1},  // "broken" holds "ok"
        {"var result=\"-1\";\r\nvar token=\"a1b2\";\r\n", 0, 1, 0, 1},
        {"var result=\"error\";\r\nvar lock=\"1\";\r\n", 0, 1, 0, 1},
        {"var result=\"Erro de gravacao\";\r\n", 0, 1, 0, 1},
        {"var result=\"Auth Failed\";\r\nvar note=\"look\";\r\n", 0, 3, 0, 3},
        {"var result=\"Failed\";\r\n", 0, 1, 0, 1},
        {"result=0\r\n", 1, 0, 1, 0},
        {"result=-2", 0, 1, 0, 1},
        {"  var result = \"OK\" ;\r\n", 1, 0, 1, 0},
        {"var result='ok, rebooting';", 1, 0, 1, 0},
        {"var sys_ver=\"48.1.2.3\";\r\nvar result=\"ok\";\r\n", 1, 0, 1, 0},
        {"var result=\"ok\";\r\nvar result=\"failed\";\r\n", 0, 1, 0, 1},  // the last one
        {"var result=\"busy\";\r\nvar lock=\"0\";", 0, 1, 0, 1},           // no confirmation
        {"var result=\"token\";", 0, 1, 0, 1},
        // No readable value: the word rules as they stand.
        {"var result=\"\";\r\nvar state=\"ok\";\r\n", 1, 0, 1, 0},
        {"var response=\"-1\";\r\n", 0, 1, 0, 1},
        {"result:ok", 1, 0, 1, 0},
        {"upgrade done", 0, 1, 0, 1},
        {"", 0, 1, 0, 1},
    };
    for (const ReplyVerdictCase& c : cases) {
        int code = -99;
        EXPECT_EQ(CommandReplyVerdict(c.body, 0, code), c.command) << c.body;
        EXPECT_EQ(code, c.commandCode) << c.body;
        // Resetting between the two calls stops the upload check from passing on the command's
        // code.
        code = -99;
        EXPECT_EQ(UploadReplyVerdict(c.body, code), c.upload) << c.body;
        EXPECT_EQ(code, c.uploadCode) << c.body;
    }
    // Outside the table, an empty command reply with transport code 7 returns 0 and passes 7
    // through unchanged.
    int code = 0;
    EXPECT_EQ(CommandReplyVerdict("", 7, code), 0);
    EXPECT_EQ(code, 7) << "nothing received: the transport's code";
}

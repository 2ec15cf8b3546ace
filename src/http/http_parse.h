// The transport's parsers as pure functions over bytes, so that tests and fuzzers reach
// them without a socket. CCgiSock, CCgiOper and CJsonHandle are thin shells around them.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace zv::http {

constexpr size_t kHostMax = 19;           // longest host text a URL may carry
constexpr size_t kRecvBufSize = 10240;    // text reply buffer (m_szRecvBuf)
constexpr size_t kSendBufSize = 2048;     // text request buffer (m_szSendBuf)
constexpr size_t kFileReqBufSize = 4096;  // download request, upload part and request header
constexpr size_t kChunkSize = 2048;       // upload file chunk
constexpr size_t kChunksPerSend = 16;     // file chunks gathered into one send

struct UrlParts {
    std::string host;  // 1..19 characters
    int port = 80;
    std::string path;  // begins with "/"
};

// Splits "http://host[:port]/path". False when the URL does not start with the scheme, there is no "/"
// after the authority, the host is empty or longer than 19 characters, the port is
// outside 0..65535, or the URL holds a control character (which could start a header
// line of its own).
bool ParseUrl(std::string_view url, UrlParts& out);

// The URL as a trace may show it: the values of the password parameters ("pwd=",
// "loginpas=") replaced by "***", whatever else the URL holds.
std::string UrlForTrace(std::string_view url);

// True when text holds a byte below 0x20 or 0x7F.
bool HasControlChar(std::string_view text);

// Key/value pairs of a CGI reply; keys compare by exact character order.
using CgiParamMap = std::map<std::wstring, std::wstring>;

// Splits a raw reply at ";", CR and LF into statements and stores each "[var ]key=value"
// (quotes, apostrophes and ";" removed from the value; a later key wins).
void ParseCgiTokens(std::string_view text, CgiParamMap& map);

// The reply text a verdict looks at: at most the first 255 characters, trimmed.
std::wstring VerdictText(std::string_view replyBody);

// The word rules, for replies without a readable result value. Verdict of a command
// reply (first matching rule wins); code receives the outcome.
int CommandVerdict(std::wstring_view text, int transportCode, int& code);
// Verdict of an upload reply: ok, auth failure (3) or failure (1).
int UploadVerdict(std::wstring_view text, int& code);

// The value of the reply's last result statement ("var result=\"...\";" or "result=..."),
// trimmed, its quotes removed. False when there is none or its value is empty.
bool FindResultValue(std::string_view body, std::string& value);

enum class ResultSays { kOk, kFailed, kAuthFailed, kUnknown };
// "ok" or "0" is success; a value naming a failure ("fail", "erro", a negative number)
// is one, "Auth Failed" the refused login; anything else says nothing certain.
ResultSays JudgeResultValue(std::string_view value);

// Verdicts of a reply body: a readable result value decides (a value that says nothing
// certain is no confirmation: code 1); only without one the word rules apply.
int CommandReplyVerdict(std::string_view body, int transportCode, int& code);
int UploadReplyVerdict(std::string_view body, int& code);

// White space trimmed at both ends.
std::wstring Trim(std::wstring_view text);

// Rewrites a loose catalogue object (bare keys, braces glued to the first key and the
// last value) into strict JSON. 0 when it yields fewer than two members or its 8-bit
// form is longer than 255 bytes.
int NormalizeJson(std::wstring_view text, std::wstring& out);

// Multipart boundary from a local time with milliseconds: "%02d%02d%02d%02d%02d%02d%d".
std::wstring FormatBoundary(int year, int month, int day, int hour, int minute, int second,
                            int millisecond);

}  // namespace zv::http

/*
 * Pure helpers over bytes and wide text: URL splitting and masking for traces, CGI statement
 * parsing, reply verdicts, loose-JSON repair and boundary formatting. Reply verdicts work in two
 * layers: ResultVerdict looks for the last readable "result=" statement and judges it with
 * JudgeResultValue. Only when there is none do the word rules of CommandVerdict or UploadVerdict
 * run on VerdictText. Nothing is kept between calls; each function writes only its return value
 * and output parameters. Text moves between 8-bit and wide form through AnsiToWide and WideToOem.
 */
#include "http/http_parse.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <vector>

#include "base/number_text.h"
#include "base/text_conv.h"

namespace zv::http {
namespace {

// Accepts space and the bytes from tab to carriage return (tab, line feed, vertical tab, form
// feed, CR) without any locale lookup.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimBytes(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool Contains(std::wstring_view text, const wchar_t* word) {
    return text.find(word) != std::wstring_view::npos;
}

// A camera reads its query keys without regard to case.
bool IsSecretKey(std::string_view key) {
    static constexpr std::string_view kSecretKeys[] = {"pwd=", "loginpas="};
    for (std::string_view secret : kSecretKeys) {
        // Keys are compared with their trailing '='. Only the key is lowered, since the list is
        // already lower case, so "PWD=" and "LoginPas=" match.
        if (key.size() != secret.size()) continue;
        bool same = true;
        for (size_t i = 0; i < key.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(key[i])) == secret[i];
        if (same) return true;
    }
    return false;
}

}  // namespace

bool HasControlChar(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

std::string UrlForTrace(std::string_view url) {
    std::string out;
    size_t i = 0;
    while (i < url.size()) {
        const char c = url[i++];
        out.push_back(c);
        if (c != '?' && c != '&') continue;
        // A parameter starts here; a password's value runs to the next '&' (a '?' in it
        // travels raw), so all of it is masked.
        const size_t amp = std::min(url.find('&', i), url.size());
        std::string_view param = url.substr(i, amp - i);
        // When the parameter has no '=', find returns npos and npos + 1 wraps to 0, so the key is
        // empty and matches nothing. Example: for "?user=a&pwd=x&y", the parameter after the first
        // '&' is "pwd=x", so the output gets "pwd=***".
        std::string_view key = param.substr(0, param.find('=') + 1);
        if (IsSecretKey(key)) {
            out.append(key).append("***");
            // Skips the masked value. The '&' at amp is copied on the next pass, so the parameter
            // after it is still checked.
            i = amp;
        }
    }
    return out;
}

bool ParseUrl(std::string_view url, UrlParts& out) {
    // Runs before any other check, so no control byte reaches host or path.
    if (HasControlChar(url)) return false;
    if (!url.starts_with("http://")) return false;
    std::string_view rest = url.substr(7);
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return false;
    std::string_view authority = rest.substr(0, slash);
    size_t colon = authority.find(':');
    int port = 80;
    std::string_view host = authority;
    if (colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        // atoi's reading: the leading digits, 0 when there are none.
        const int64_t p = zv::LeadingDecimal(authority.substr(colon + 1));
        // A port outside 16 bits would silently wrap to another service.
        if (p < 0 || p > 65535) return false;
        port = static_cast<int>(p);
    }
    // Enforces the 1..19 host length of UrlParts.
    if (host.empty() || host.size() > kHostMax) return false;
    out.host.assign(host);
    out.port = port;
    // The path keeps its leading '/' and everything after it, query included.
    out.path.assign(rest.substr(slash));
    return true;
}

void ParseCgiTokens(std::string_view text, CgiParamMap& map) {
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find_first_of(";\r\n", i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view token = text.substr(i, end - i);
        i = end + 1;
        // Tokens of four bytes or fewer, or of more than 256, are dropped.
        if (token.size() <= 4 || token.size() > 256) continue;
        // A leading "var" removes four bytes, the keyword and the byte after it, so "var a=1"
        // becomes "a=1".
        std::string_view kept = token.starts_with("var") ? token.substr(4) : token;
        if (kept.size() > 255) continue;  // would not fit the 256-byte work buffer
        size_t eq = kept.find('=');
        // An empty key is skipped; an empty value is kept.
        if (eq == std::string_view::npos || eq == 0) continue;
        std::wstring key = AnsiToWide(kept.substr(0, eq));
        std::wstring value = AnsiToWide(kept.substr(eq + 1));
        std::erase_if(value, [](wchar_t c) { return c == L'\'' || c == L';' || c == L'"'; });
        // A repeated key overwrites the earlier value.
        map[key] = std::move(value);
    }
}

std::wstring Trim(std::wstring_view text) {
    while (!text.empty() && std::iswspace(text.front())) text.remove_prefix(1);
    while (!text.empty() && std::iswspace(text.back())) text.remove_suffix(1);
    return std::wstring(text);
}

std::wstring VerdictText(std::string_view replyBody) {
    std::wstring wide = AnsiToWide(replyBody);
    // The cut comes before trimming, so leading blanks count toward the 255.
    if (wide.size() > 255) wide.resize(255);
    return Trim(wide);
}

// Matching is case-sensitive and the rule order decides. "result=ok" gives 1, "result=Auth Failed"
// gives code 3, and "result=failed" gives code 1.
int CommandVerdict(std::wstring_view t, int transportCode, int& code) {
    bool result = Contains(t, L"result");
    if (result && (Contains(t, L"ok") || Contains(t, L"=0"))) {
        code = 0;
        return 1;
    }
    if (result && Contains(t, L"Auth") && Contains(t, L"Failed")) {
        code = 3;
        return 0;
    }
    if (result && (Contains(t, L"failed") || Contains(t, L"erro") || Contains(t, L"=-1"))) {
        code = 1;
        return 0;
    }
    if (Contains(t, L"response") && Contains(t, L"-1")) {
        code = 1;
        return 0;
    }
    // Transport code 0 means the exchange worked but no rule matched, which reports 1. Any other
    // transport code is passed through.
    code = transportCode == 0 ? 1 : transportCode;
    return 0;
}

int UploadVerdict(std::wstring_view t, int& code) {
    bool result = Contains(t, L"result");
    if (result && (Contains(t, L"ok") || Contains(t, L"=0"))) {
        code = 0;
        return 1;
    }
    // Everything that is not success counts as a failure; only "Auth" together with "Failed" after
    // "result" makes it 3.
    code = result && Contains(t, L"Auth") && Contains(t, L"Failed") ? 3 : 1;
    return 0;
}

// Every statement is scanned, and the last result statement decides. A trailing empty "result="
// therefore makes the function return false, even after a non-empty one.
bool FindResultValue(std::string_view body, std::string& value) {
    bool found = false;
    size_t i = 0;
    while (i < body.size()) {
        size_t end = body.find_first_of(";\r\n", i);
        if (end == std::string_view::npos) end = body.size();
        std::string_view st = TrimBytes(body.substr(i, end - i));
        i = end + 1;
        // "var" is removed only when white space follows it, so a key such as "variable" stays
        // whole.
        if (st.starts_with("var") && st.size() > 3 && IsSpace(st[3])) st = TrimBytes(st.substr(3));
        size_t eq = st.find('=');
        if (eq == std::string_view::npos || TrimBytes(st.substr(0, eq)) != "result") continue;
        std::string_view v = TrimBytes(st.substr(eq + 1));
        while (!v.empty() && (v.front() == '"' || v.front() == '\'')) v.remove_prefix(1);
        while (!v.empty() && (v.back() == '"' || v.back() == '\'')) v.remove_suffix(1);
        // Quotes of either kind are peeled from both ends, and blanks inside them are trimmed
        // afterwards. For example, "\" ok \"" gives "ok".
        value.assign(TrimBytes(v));
        found = !value.empty();
    }
    return found;
}

ResultSays JudgeResultValue(std::string_view value) {
    std::string v(value);
    for (char& c : v)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    bool fail = v.find("fail") != std::string::npos;
    // "Auth Failed" lowers to "auth failed" and yields kAuthFailed, while "failed" alone gives
    // kFailed.
    if (fail && v.find("auth") != std::string::npos) return ResultSays::kAuthFailed;
    if (fail || v.find("erro") != std::string::npos ||
        (v.size() > 1 && v[0] == '-' && v[1] >= '0' && v[1] <= '9'))
        return ResultSays::kFailed;
    bool okWord =
        v.starts_with("ok") && (v.size() == 2 || !std::isalnum(static_cast<unsigned char>(v[2])));
    if (okWord || v == "0") return ResultSays::kOk;
    return ResultSays::kUnknown;
}

namespace {
// 1 with code 0, or 0 with the failure code; -1 when there is no readable result value.
int ResultVerdict(std::string_view body, int& code) {
    std::string value;
    if (!FindResultValue(body, value)) return -1;
    // kFailed and kUnknown both map to code 1.
    switch (JudgeResultValue(value)) {
        case ResultSays::kOk:
            code = 0;
            return 1;
        case ResultSays::kAuthFailed:
            code = 3;
            return 0;
        default:
            code = 1;
            return 0;
    }
}
}  // namespace

int CommandReplyVerdict(std::string_view body, int transportCode, int& code) {
    int r = ResultVerdict(body, code);
    // A non-negative r means a result statement was found, and that overrides the word rules.
    return r >= 0 ? r : CommandVerdict(VerdictText(body), transportCode, code);
}

int UploadReplyVerdict(std::string_view body, int& code) {
    int r = ResultVerdict(body, code);
    return r >= 0 ? r : UploadVerdict(VerdictText(body), code);
}

int NormalizeJson(std::wstring_view text, std::wstring& out) {
    out.clear();
    std::string bytes = WideToOem(text);
    // The output is cleared first, so on 0 the output is empty.
    if (bytes.size() > 255) return 0;  // larger than the reader's 256-byte buffer
    std::vector<std::wstring> items;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t end = bytes.find(',', i);
        if (end == std::string::npos) end = bytes.size();
        std::string_view token(bytes.data() + i, end - i);
        i = end + 1;
        if (token.empty() || token.size() > 128) continue;
        size_t colon = token.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        std::wstring key = Trim(AnsiToWide(token.substr(0, colon)));
        // Quoting happens before the brace is removed. Example: "{a:1,b:2}" splits into "{a:1" and
        // "b:2}". The first key becomes "\"{a\"" and then "\"a\"", and the value "2}" loses its
        // brace, giving {"a":1,"b":2}.
        if (key.find(L'"') == std::wstring::npos) key = L"\"" + key + L"\"";
        if (size_t b = key.find(L'{'); b != std::wstring::npos) key.erase(b, 1);
        std::wstring value = Trim(AnsiToWide(token.substr(colon + 1)));
        if (size_t b = value.find(L'}'); b != std::wstring::npos) value.erase(b, 1);
        items.push_back(key + L":" + value);
    }
    // A single member, or none, gives 0 with the output left empty.
    if (items.size() < 2) return 0;
    out = L"{";
    for (size_t k = 0; k < items.size(); ++k) {
        if (k) out += L",";
        out += Trim(items[k]);
    }
    out += L"}";
    return 1;
}

std::wstring FormatBoundary(int year, int month, int day, int hour, int minute, int second,
                            int millisecond) {
    char buf[64];
    // Milliseconds use %d without padding, so the boundary grows by one to three digits and its
    // length varies from call to call.
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%02d%d", year, month, day, hour, minute,
                  second, millisecond);
    return AnsiToWide(buf);
}

}  // namespace zv::http

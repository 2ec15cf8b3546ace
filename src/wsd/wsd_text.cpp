/*
 * Text helpers for WS-Discovery messages: trimming and splitting whitespace-separated lists,
 * reading onvif scopes into endpoint fields, picking the first usable http XAddr, mapping a type
 * QName to its TYPE_ bit, and escaping XML. Reading is bounded by the header's kMax constants.
 * Scope values are percent-decoded and passed through CleanUtf8, so those fields hold UTF-8
 * without control characters.
 */
#include "wsd/wsd_text.h"

#include <cstdint>

namespace zv::wsd {
namespace {

constexpr const char* kNsNetwork = "http://www.onvif.org/ver10/network/wsdl";
constexpr const char* kNsDevice = "http://www.onvif.org/ver10/device/wsdl";
constexpr const char* kNsDevprof = "http://schemas.xmlsoap.org/ws/2006/02/devprof";

// Only these four characters count as XML whitespace; other Unicode spaces stay part of an item.
bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ASCII only: bytes of multibyte UTF-8 sequences pass unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether s starts with prefix, ignoring ASCII case.
bool StartsNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != Lower(prefix[i])) return false;
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The length of the valid UTF-8 sequence at s[i], or 0 when it is none (overlong forms,
// surrogates and values past U+10FFFF included).
size_t Utf8Length(const std::string& s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = b(i);
    if (c < 0x80) return 1;
    // Lead bytes 0x80 to 0xC1 give 0. These are continuation bytes, plus C0 and C1, which could
    // only start overlong two-byte forms.
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    // Leads above 0xF4 would exceed U+10FFFF, and a sequence running past the string's end is
    // rejected rather than read beyond it.
    if (n == 0 || c > 0xF4 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    // E.g. E0 80 80 would encode U+0000 in three bytes, so a second byte below A0 is refused.
    if (c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(i + 1) >= 0xA0) return 0;  // surrogate
    if (c == 0xF0 && b(i + 1) < 0x90) return 0;   // overlong
    if (c == 0xF4 && b(i + 1) >= 0x90) return 0;  // past U+10FFFF
    return n;
}

// Replaces what is no UTF-8 and every control character with '?'.
std::string CleanUtf8(const std::string& raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        size_t n = Utf8Length(raw, i);
        const uint8_t c = static_cast<uint8_t>(raw[i]);
        // A bad sequence costs one '?' for its lead byte only, and scanning resumes at the next
        // byte. So E0 41 becomes "?A", and DEL and bytes below 0x20 also become '?'.
        if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7F))) {
            out += '?';
            ++i;
            continue;
        }
        out.append(raw, i, n);
        i += n;
    }
    return out;
}

// The decimal number s (1-5 digits) if it is a port 1-65535.
bool ParsePort(std::string_view s, uint16_t& port) {
    // Leading zeros are accepted, so "00080" is 80. Five digits cannot overflow v, and "99999"
    // fails the range check.
    if (s.empty() || s.size() > 5) return false;
    uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v == 0 || v > 65535) return false;
    port = static_cast<uint16_t>(v);
    return true;
}

}  // namespace

std::string_view TrimXml(std::string_view s) {
    while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
    return s;
}

// At most nMax items are returned. Runs of whitespace produce no empty items. The views point into
// s, which must outlive them.
std::vector<std::string_view> SplitItems(std::string_view s, size_t nMax) {
    std::vector<std::string_view> items;
    size_t i = 0;
    while (i < s.size() && items.size() < nMax) {
        while (i < s.size() && IsXmlSpace(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !IsXmlSpace(s[i])) ++i;
        if (i > start) items.push_back(s.substr(start, i - start));
    }
    return items;
}

std::string DecodeScopeValue(std::string_view s) {
    std::string raw;
    // The bound counts decoded bytes: "%41" adds one 'A'. A '%' not followed by two hex digits is
    // kept literally, e.g. "%4" or "%zz".
    for (size_t i = 0; i < s.size() && raw.size() < kMaxTextBytes; ++i) {
        int hi = -1, lo = -1;
        if (s[i] == '%' && i + 2 < s.size()) {
            hi = HexValue(s[i + 1]);
            lo = HexValue(s[i + 2]);
        }
        if (hi >= 0 && lo >= 0) {
            // A decoded byte may be a control character or break UTF-8; CleanUtf8 then turns it
            // into '?', e.g. "%0A" becomes "?".
            raw += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            raw += s[i];
        }
    }
    std::string out = CleanUtf8(raw);
    if (out.size() > kMaxTextBytes) out.resize(kMaxTextBytes);
    // The cut may have split a sequence: clean once more so the end stays whole.
    return CleanUtf8(out);
}

void ReadScopes(std::string_view scopes, WsdEndpoint& ep) {
    static constexpr std::string_view kBase = "onvif://www.onvif.org/";
    struct Field {
        std::string_view key;
        std::string WsdEndpoint::*member;
    };
    static const Field kFields[] = {{"name/", &WsdEndpoint::strName},
                                    {"hardware/", &WsdEndpoint::strHardware},
                                    {"location/", &WsdEndpoint::strLocation},
                                    {"mac/", &WsdEndpoint::strMac}};
    // At most kMaxScopes scopes are examined, and only those under kBase, compared ignoring case.
    for (std::string_view scope : SplitItems(scopes, kMaxScopes)) {
        // Scheme and host are case-blind in a URI, and devices write them either way;
        // so is the key, where devices write "MAC" or "mac".
        if (!StartsNoCase(scope, kBase)) continue;
        std::string_view rest = scope.substr(kBase.size());
        for (const Field& f : kFields) {
            std::string& target = ep.*f.member;
            if (!target.empty() || !StartsNoCase(rest, f.key)) continue;
            target = DecodeScopeValue(rest.substr(f.key.size()));
        }
    }
}

bool IsDottedIPv4(std::string_view s) {
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        size_t start = i;
        uint32_t v = 0;
        // Each part takes at most three digits, so "1234.1.1.1" fails at the missing dot. A
        // leading zero such as "001" is rejected.
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 3)
            v = v * 10 + static_cast<uint32_t>(s[i++] - '0');
        size_t len = i - start;
        if (len == 0 || v > 255 || (len > 1 && s[start] == '0')) return false;
        ++parts;
        if (parts < 4) {
            if (i >= s.size() || s[i] != '.') return false;
            ++i;
        }
    }
    return i == s.size();
}

void ReadXAddrs(std::string_view xaddrs, WsdEndpoint& ep) {
    static constexpr std::string_view kHttp = "http://";
    for (std::string_view x : SplitItems(xaddrs, kMaxXAddrs)) {
        // Oversized and non-http XAddrs, https included, are skipped; the scheme is matched
        // ignoring case.
        if (x.size() > kMaxTextBytes || !StartsNoCase(x, kHttp)) continue;
        std::string_view authority = x.substr(kHttp.size());
        authority = authority.substr(0, authority.find_first_of("/?#"));
        std::string_view host = authority;
        uint16_t port = 80;
        size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            // A colon followed by a bad port skips this XAddr rather than falling back to 80. Host
            // names and bracketed IPv6 hosts fail IsDottedIPv4 and are skipped too.
            if (!ParsePort(authority.substr(colon + 1), port)) continue;
        }
        if (!IsDottedIPv4(host)) continue;
        // The first acceptable XAddr wins. When none qualifies, ep's address fields are left as
        // they were.
        ep.strXAddr = std::string(x);
        ep.strIP = std::string(host);
        ep.nPort = port;
        return;
    }
}

// Both namespace URI and local name must match exactly; anything else counts as TYPE_OTHER.
uint32_t TypeBit(std::string_view ns, std::string_view local) {
    if (ns == kNsNetwork && local == "NetworkVideoTransmitter") return TYPE_NVT;
    if (ns == kNsDevice && local == "Device") return TYPE_ONVIF_DEVICE;
    if (ns == kNsDevprof && local == "Device") return TYPE_DEVPROF_DEVICE;
    return TYPE_OTHER;
}

// All five predefined entities are escaped, so the result fits element text and attribute values
// in either quote. Other bytes, control characters included, are copied unchanged.
std::string EscapeXml(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace zv::wsd

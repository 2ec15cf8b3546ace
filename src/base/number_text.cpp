/*
 * Implements the readers declared in number_text.h: ASCII narrowing, the lenient leading-decimal
 * reading, and strict dotted IPv4 parsing.
 */
#include "base/number_text.h"

#include <limits>

namespace zv {
namespace {

// Blanks are the space and the characters tab through carriage return.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::optional<std::string> AsciiOf(std::wstring_view s) {
    std::string out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        if (static_cast<uint32_t>(c) > 0x7F) return std::nullopt;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

int64_t LeadingDecimal(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    bool bNegative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        bNegative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Digits only: from_chars would take a second sign.
    size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    if (n == 0) return 0;
    uint64_t v = 0;
    // The digits are read unsigned into 64 bits, so the magnitude of INT64_MIN (2^63) still fits.
    auto [end, ec] = std::from_chars(s.data(), s.data() + n, v, 10);
    (void)end;
    constexpr uint64_t kMax = std::numeric_limits<int64_t>::max();
    // "-9223372036854775808" gives v = 2^63 = kMax+1, so the result is INT64_MIN. A twenty-digit
    // number overflows and saturates to kMax, or to kMax+1 (INT64_MIN) when negative.
    if (ec == std::errc::result_out_of_range || v > kMax) v = kMax + (bNegative ? 1 : 0);
    if (!bNegative) return static_cast<int64_t>(v);
    return v > kMax ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(v);
}

int64_t LeadingDecimal(std::wstring_view s) {
    // Only the ASCII prefix can hold the number; the first other character ends it.
    std::string a;
    for (wchar_t c : s) {
        // For example, "12" followed by a non-ASCII digit reads 12.
        if (static_cast<uint32_t>(c) > 0x7F) break;
        a.push_back(static_cast<char>(c));
    }
    return LeadingDecimal(a);
}

std::optional<uint32_t> ParseIpv4(std::string_view s) {
    uint32_t addr = 0;
    for (int part = 0; part < 4; ++part) {
        // The fourth part takes all that is left, so "1.2.3.4.5" fails: "4.5" is not all digits.
        size_t dot = part < 3 ? s.find('.') : s.size();
        if (dot == std::string_view::npos) return std::nullopt;
        std::string_view num = s.substr(0, dot);
        if (num.empty() || num.size() > 3 || num.front() == '-' ||
            (num.size() > 1 && num.front() == '0'))
            return std::nullopt;
        std::optional<uint32_t> v = ReadDecimal<uint32_t>(num);
        if (!v || *v > 255) return std::nullopt;
        addr = addr << 8 | *v;
        s.remove_prefix(part < 3 ? dot + 1 : dot);
    }
    return addr;
}

std::optional<uint32_t> ParseIpv4(std::wstring_view s) {
    std::optional<std::string> a = AsciiOf(s);
    return a ? ParseIpv4(*a) : std::nullopt;
}

}  // namespace zv

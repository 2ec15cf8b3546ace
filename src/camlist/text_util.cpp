#include "camlist/text_util.h"

#include <algorithm>
#include <climits>

#include "base/number_text.h"

#ifndef _WIN32
#include <utf8proc.h>
#endif

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

// Hangul vowel and final jamo join the initial consonant before them into one syllable
// of two columns, as terminals show them (libutf8proc 2.8, as Debian ships it, counts
// them as one column each).
bool ConjoiningJamo(char32_t c) {
    return (c >= 0x1160 && c <= 0x11FF) || (c >= 0xD7B0 && c <= 0xD7FF);
}

#ifdef _WIN32
// The Windows console measures characters itself; the CLI there keeps to these ranges,
// which match its East Asian double-width cells.
struct Range {
    char32_t first, last;
};

constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},  {0x3041, 0x33FF}, {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xA960, 0xA97F},  {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},  {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};

constexpr Range kZeroWidth[] = {{0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
                                {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
                                {0xFE20, 0xFE2F}};

template <size_t N>
bool InRanges(char32_t c, const Range (&ranges)[N]) {
    for (const Range& r : ranges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

int Columns(char32_t c) {
    if (ConjoiningJamo(c) || InRanges(c, kZeroWidth)) return 0;
    return InRanges(c, kWide) ? 2 : 1;
}
#else
// The Unicode data of libutf8proc: every combining mark, emoji and wide character, kept
// current by the distribution rather than by hand.
int Columns(char32_t c) {
    if (ConjoiningJamo(c)) return 0;
    if (c > 0x10FFFF) return 1;
    return utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
}
#endif

}  // namespace

std::wstring_view TrimBlanks(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

int ReadDecimal(std::wstring_view s) {
    const int64_t v = zv::LeadingDecimal(s);
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

std::wstring PadRight(std::wstring_view s, size_t nWidth) {
    std::wstring out(s);
    if (out.size() < nWidth) out.append(nWidth - out.size(), L' ');
    return out;
}

size_t DisplayColumns(std::wstring_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<char32_t>(s[i]);
        // A 16-bit wchar_t carries characters beyond the BMP as surrogate pairs.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) {
            auto lo = static_cast<char32_t>(s[i + 1]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        n += Columns(c);
    }
    return n;
}

std::wstring PadToColumns(std::wstring_view s, size_t nColumns) {
    std::wstring out(s);
    size_t n = DisplayColumns(s);
    if (n < nColumns) out.append(nColumns - n, L' ');
    return out;
}

/*
 * Converts between 8-bit text and wide strings on POSIX. Pure-ASCII input is copied unit by unit,
 * and UTF-8 is decoded and encoded by hand, with U+FFFD for anything ill-formed. When the locale's
 * charset is not UTF-8, the conversion goes through iconv, using one Converter per thread and
 * direction. Charset reads the locale once per process, and ChooseCharset turns the C/POSIX
 * locale's ASCII into UTF-8.
 */
#include "base/text_conv.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdint>
#include <type_traits>

namespace zv {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

bool IsAscii(std::wstring_view s) {
    for (wchar_t c : s)
        if (static_cast<unsigned long>(c) >= 0x80) return false;
    return true;
}

// Excludes the surrogate range D800–DFFF and everything above 10FFFF.
bool IsScalar(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

void AppendWide(std::wstring& out, char32_t c) {
    if constexpr (sizeof(wchar_t) == 2) {
        // Example: U+1F600 becomes c = 0xF600, giving units 0xD83D (0xF600 >> 10 = 0x3D) and
        // 0xDE00 (0xF600 & 0x3FF = 0x200).
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
            return;
        }
    }
    out += static_cast<wchar_t>(c);
}

// The code point at text[i], advancing i; a lone surrogate or an out-of-range unit
// reads as U+FFFD.
char32_t NextWide(std::wstring_view text, size_t& i) {
    // Without the unsigned step, a negative signed wchar_t would sign-extend into a huge value;
    // IsScalar then rejects it.
    auto c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i++]));
    if constexpr (sizeof(wchar_t) == 2) {
        // A high surrogate pairs only with a following low one. Otherwise i is left on the next
        // unit, so that unit is read on its own.
        if (c >= 0xD800 && c <= 0xDBFF && i < text.size()) {
            auto lo = static_cast<char32_t>(static_cast<uint16_t>(text[i]));
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                ++i;
                // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                return 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            }
        }
    }
    return IsScalar(c) ? c : kReplacement;
}

// Expects a scalar value, as NextWide returns. Example: U+00E9 becomes 0xC3 (0xC0 | 0xE9 >> 6)
// followed by 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i], advancing i. An ill-formed sequence yields one
// U+FFFD for its longest valid prefix (at least one byte), so the byte that broke it
// starts the next sequence.
char32_t NextUtf8(std::string_view text, size_t& i) {
    auto b = static_cast<unsigned char>(text[i++]);
    if (b < 0x80) return b;
    int need;
    char32_t c;
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 would only start overlong forms. Bytes F5 and above, and stray continuation bytes,
    // fall through to the replacement.
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2, c = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;  // overlong
        if (b == 0xED) hi = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3, c = b & 0x07;
        if (b == 0xF0) lo = 0x90;  // overlong
        if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return kReplacement;
    }
    // Only the first continuation byte has the narrowed range. The loop step widens lo and hi back
    // to 80–BF for the rest.
    for (; need > 0; --need, lo = 0x80, hi = 0xBF) {
        if (i >= text.size()) return kReplacement;
        auto n = static_cast<unsigned char>(text[i]);
        // The offending byte is not consumed. For example, E2 82 41 yields one U+FFFD for E2 82,
        // and then 'A'.
        if (n < lo || n > hi) return kReplacement;
        c = (c << 6) | (n & 0x3F);
        ++i;
    }
    return c;
}

std::string DetectCharset() {
    // Reads LC_ALL, LC_CTYPE or LANG from the environment without changing the process's global
    // locale.
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return ChooseCharset(nullptr);
    std::string cs = ChooseCharset(nl_langinfo_l(CODESET, loc));
    freelocale(loc);
    return cs;
}

const std::string& Charset() {
    // Initialised once, on first use; C++ makes that initialisation safe if several threads call
    // at once.
    static const std::string cs = DetectCharset();
    return cs;
}

bool CharsetIsUtf8() {
    static const bool utf8 = Charset() == "UTF-8";
    return utf8;
}

// One descriptor per thread and direction, opened on first use and closed when the
// thread ends: iconv_t keeps shift state, so threads must not share one, and opening
// one per call costs more than the conversion itself.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (Ok()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Runs iconv over the whole input; on an invalid sequence writes `bad` and skips one
    // input unit.
    template <class Out, class In>
    Out Run(const In* in, size_t n, const Out& bad) {
        Out out;
        if (!Ok()) return out;
        // Clears any shift state that an earlier call on this thread's descriptor left behind.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = reinterpret_cast<char*>(const_cast<In*>(in));
        size_t srcLeft = n * sizeof(In);
        // The alignment lets the buffer be read back as wchar_t units.
        alignas(wchar_t) char buf[1024];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            using Unit = typename Out::value_type;
            // Whatever iconv converted before it stopped is kept, including on an error.
            out.append(reinterpret_cast<Unit*>(buf), (sizeof buf - dstLeft) / sizeof(Unit));
            // E2BIG only means the buffer filled up; the loop drains it and continues. A success
            // has consumed all the input.
            if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
            // Any other error ends the conversion and drops the rest of the input.
            if (errno != EILSEQ && errno != EINVAL) break;
            out += bad;
            // EINVAL is an incomplete sequence at the end. Skipping one unit at a time means, for
            // example, a trailing lone lead byte gives one `bad` and then the loop ends.
            size_t skip = srcLeft >= sizeof(In) ? sizeof(In) : srcLeft;
            src += skip;
            srcLeft -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        // Close any shift sequence the charset needs at the end.
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        // Passing a null input makes iconv write the charset's closing shift sequence, if it needs
        // one.
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(reinterpret_cast<typename Out::value_type*>(buf),
                   (sizeof buf - dstLeft) / sizeof(typename Out::value_type));
        return out;
    }

private:
    iconv_t m_cd;
};

Converter& ToWide() {
    thread_local Converter c("WCHAR_T", Charset().c_str());
    return c;
}

Converter& FromWide() {
    thread_local Converter c(Charset().c_str(), "WCHAR_T");
    return c;
}

std::wstring Widen(std::string_view s) {
    std::wstring w;
    w.reserve(s.size());
    // Called only after IsAscii, so each byte value is its code point.
    for (unsigned char c : s) w += static_cast<wchar_t>(c);
    return w;
}

std::string Narrow(std::wstring_view s) {
    std::string n;
    n.reserve(s.size());
    for (wchar_t c : s) n += static_cast<char>(c);
    return n;
}

// Whatever a charset decoder produced, only scalar values leave.
std::wstring ScalarsOnly(std::wstring_view w) {
    std::wstring out;
    out.reserve(w.size());
    // Run's output may still hold surrogates or out-of-range values; NextWide turns these into
    // U+FFFD.
    for (size_t i = 0; i < w.size();) AppendWide(out, NextWide(w, i));
    return out;
}

}  // namespace

std::string ChooseCharset(const char* codeset) {
    // A locale that could not be loaded, or an empty codeset, gives UTF-8.
    if (codeset == nullptr || *codeset == 0) return "UTF-8";
    std::string cs = codeset;
    if (cs == "ANSI_X3.4-1968" || cs == "ASCII" || cs == "US-ASCII") return "UTF-8";
    // Spelling variants become "UTF-8", so that the comparison in CharsetIsUtf8 matches them.
    if (cs == "UTF8" || cs == "utf8" || cs == "utf-8") return "UTF-8";
    return cs;
}

std::string LocaleCharset() { return Charset(); }

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t at = i;
        // NextUtf8 returns U+FFFD both for errors and for a real encoded U+FFFD. Only the real one
        // consumes exactly EF BF BD.
        if (NextUtf8(text, i) == kReplacement &&
            text.substr(at, i - at) != std::string_view("\xEF\xBF\xBD"))
            return false;
    }
    return true;
}

std::wstring Utf8ToWide(std::string_view text) {
    if (IsAscii(text)) return Widen(text);
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) AppendWide(out, NextUtf8(text, i));
    return out;
}

std::string WideToUtf8(std::wstring_view text) {
    if (IsAscii(text)) return Narrow(text);
    std::string out;
    // A BMP unit needs at most 3 bytes, and a surrogate pair (2 units) needs 4, so 3 per unit is
    // enough.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size();) AppendUtf8(out, NextWide(text, i));
    return out;
}

std::wstring AnsiToWide(std::string_view text) {
    if (IsAscii(text)) return Widen(text);
    if (CharsetIsUtf8()) return Utf8ToWide(text);
    // U+FFFD is written for each undecodable byte; ScalarsOnly then removes whatever non-scalar
    // values iconv produced.
    return ScalarsOnly(ToWide().Run(text.data(), text.size(), std::wstring(1, L'\xFFFD')));
}

std::string WideToOem(std::wstring_view text) {
    if (IsAscii(text)) return Narrow(text);
    if (CharsetIsUtf8()) return WideToUtf8(text);
    // Characters the charset cannot encode become '?'.
    return FromWide().Run(text.data(), text.size(), std::string("?"));
}

}  // namespace zv

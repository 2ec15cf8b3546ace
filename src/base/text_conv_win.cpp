// Windows: the system's own ANSI and OEM code pages, through the code-page API.
#include <windows.h>

#include <string>

#include "base/text_conv.h"

namespace zv {
namespace {

// Without MB_ERR_INVALID_CHARS a byte the code page cannot decode becomes U+FFFD (or
// the code page's own stand-in): a conversion never fails.
std::wstring ToWide(UINT codePage, std::string_view text) {
    if (text.empty()) return {};
    int n =
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// A character the code page lacks becomes '?', never a look-alike: best-fit mapping would
// turn a full-width quote or digit into the ASCII one (UTF-8 takes every character; a
// lone surrogate there becomes U+FFFD).
std::string FromWide(UINT codePage, std::wstring_view text) {
    if (text.empty()) return {};
    const char* fallback = codePage == CP_UTF8 ? nullptr : "?";
    DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()),
                                nullptr, 0, fallback, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n,
                        fallback, nullptr);
    return out;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

std::string LocaleCharset() { return "CP" + std::to_string(GetACP()); }

std::wstring AnsiToWide(std::string_view text) { return ToWide(CP_ACP, text); }

std::string WideToOem(std::wstring_view text) { return FromWide(CP_OEMCP, text); }

std::wstring Utf8ToWide(std::string_view text) { return ToWide(CP_UTF8, text); }

std::string WideToUtf8(std::wstring_view text) { return FromWide(CP_UTF8, text); }

}  // namespace zv

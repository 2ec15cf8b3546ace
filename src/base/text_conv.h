// Text conversions between the 8-bit texts of the wire and the files, and the wide texts
// of the user interface.
//
// The original platform's "ANSI" and "OEM" code pages are, on this platform, the 8-bit
// character set of the user's locale (LC_ALL / LC_CTYPE / LANG). When that set is plain
// ASCII (the C/POSIX locale) or the locale is not installed, UTF-8 is used instead, so
// that a name in any script survives. ASCII always passes unchanged.
//
// Decoding never fails and always yields valid Unicode: an ill-formed sequence, a
// surrogate or a code point above U+10FFFF becomes U+FFFD. Encoding never fails either:
// a character the charset cannot encode becomes '?' (in UTF-8, an invalid code point in
// the wide text becomes U+FFFD), so every text written is valid in its encoding.
#pragma once
#include <string>
#include <string_view>

namespace zv {

std::wstring AnsiToWide(std::string_view text);
// The encoder used for every 8-bit text the program writes (wire fields, export lines).
std::string WideToOem(std::wstring_view text);

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// Name of the locale's charset as the conversions see it (for diagnostics and tests).
std::string LocaleCharset();
// The charset the conversions use for a locale whose codeset is `codeset` (null when the
// locale could not be loaded).
std::string ChooseCharset(const char* codeset);

// True when text is well-formed UTF-8 holding only Unicode scalar values.
bool IsValidUtf8(std::string_view text);

}  // namespace zv

// Small text helpers of the camera-list rules: trimming, reading a number the lenient
// way the list and the address plan read them, and left-aligned padding (by characters, as
// the export file has it, or by the columns a terminal shows).
#pragma once
#include <string>
#include <string_view>

// Without blanks (space, tab, CR, LF, VT, FF) at both ends.
std::wstring_view TrimBlanks(std::wstring_view s);
// A decimal integer: optional sign, then digits up to the first non-digit; no digits
// read as 0; values beyond the int range saturate.
int ReadDecimal(std::wstring_view s);
// s followed by blanks up to nWidth characters; a longer s is kept whole.
std::wstring PadRight(std::wstring_view s, size_t nWidth);
// The columns a terminal gives s, from libutf8proc's Unicode data (on Windows from the
// console's double-width ranges): two for East Asian wide and full-width characters and
// emoji, none for combining marks and zero-width characters, one for everything else.
// The same in every locale.
size_t DisplayColumns(std::wstring_view s);
// s followed by blanks up to nColumns display columns; a wider s is kept whole.
std::wstring PadToColumns(std::wstring_view s, size_t nColumns);

/*
 * Builds the main window's texts from the string table. ArgText fills numbered marks with
 * arguments, FlagText gives one line of string 204 or 205 for each set flag and ends with string
 * 206, and FlagLine turns those lines into one line.
 */
#include "app/main_texts.h"

#include "i18n/string_table.h"

std::wstring ArgText(int nId, std::initializer_list<std::wstring> args) {
    std::wstring text = LoadStrId(nId);
    int n = 1;
    for (const std::wstring& a : args) {
        const std::wstring mark = L"%" + std::to_wstring(n++);
        // Only the first place of each mark is replaced, and an argument whose mark is absent is
        // left unused.
        const size_t at = text.find(mark);
        if (at != std::wstring::npos) text.replace(at, mark.size(), a);
    }
    return text;
}

std::wstring FlagText(const CameraFlags& flags) {
    if (!flags.bOutsideSubnet && !flags.bAddressConflict) return {};
    std::wstring text;
    if (flags.bOutsideSubnet) text += LoadStrId(204) + L"\n";
    if (flags.bAddressConflict) text += LoadStrId(205) + L"\n";
    return text + LoadStrId(206);
}

std::wstring FlagLine(const CameraFlags& flags) {
    std::wstring text = FlagText(flags);
    for (wchar_t& c : text)
        if (c == L'\n') c = L' ';
    return text;
}

#include "cli/camera_text.h"

#include <cwchar>

#include "base/text_conv.h"
#include "camlist/camera_list.h"
#include "camlist/text_util.h"

namespace {

// The invisible marks that reorder the text around them (bidi embeddings, overrides,
// isolates and the directional marks): a name holding them can show on a terminal as
// something else than it is.
bool IsBidiControl(unsigned long u) {
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

}  // namespace

std::wstring TerminalSafe(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        auto u = static_cast<unsigned long>(c);
        if (IsBidiControl(u)) {
            wchar_t code[16];
            std::swprintf(code, 16, L"<U+%04lX>", u);
            out += code;
            continue;
        }
        if (u >= 0x80 && u < 0xA0) {
            out += L"M-";
            u -= 0x80;
        }
        if (u < 0x20) {
            out += L'^';
            out += static_cast<wchar_t>(u + 0x40);
        } else if (u == 0x7F) {
            out += L"^?";
        } else {
            out += static_cast<wchar_t>(u);
        }
    }
    return out;
}

std::string TableLine(int n, const CameraEntry& e, const CameraFlags& flags) {
    CameraRow row = MakeCameraRow(e);
    std::wstring line = PadToColumns(std::to_wstring(n), 8) + PadToColumns(row.strMode, 8) +
                        PadToColumns(TerminalSafe(row.strName), 20) +
                        PadToColumns(TerminalSafe(row.strIP), 20) + PadToColumns(row.strPort, 8) +
                        PadToColumns(RowMacText(e), 20);
    if (flags.bOutsideSubnet) line += L"  [outside subnet]";
    if (flags.bAddressConflict) line += L"  [address conflict]";
    return zv::WideToOem(line + L"\r\n");
}

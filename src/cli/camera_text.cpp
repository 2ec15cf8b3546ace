#include "cli/camera_text.h"

#include "base/text_conv.h"
#include "camlist/camera_list.h"
#include "camlist/text_util.h"

std::wstring TerminalSafe(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        auto u = static_cast<unsigned long>(c);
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
                        PadToColumns(MacText(e.params.byMacAddr), 20);
    if (flags.bOutsideSubnet) line += L"  [outside subnet]";
    if (flags.bAddressConflict) line += L"  [address conflict]";
    return zv::WideToOem(line + L"\r\n");
}

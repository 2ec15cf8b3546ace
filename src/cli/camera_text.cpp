#include "cli/camera_text.h"

#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/camera_list.h"
#include "discovery/mode_class.h"

namespace {

std::string AnsiFieldUtf8(std::string_view field) { return zv::WideToUtf8(zv::AnsiToWide(field)); }

}  // namespace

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

std::string TableLine(int n, const CameraEntry& e) {
    CameraRow row = MakeCameraRow(e);
    row.strName = TerminalSafe(row.strName);
    row.strIP = TerminalSafe(row.strIP);
    return ExportLineOf(n, row, e.params.byMacAddr);
}

Json::Value CameraJson(const CameraEntry& e) {
    const CameraParams& p = e.params;
    Json::Value v(Json::objectValue);
    v["mode"] = ModeLetter(e.nMode);
    v["name"] = zv::WideToUtf8(zv::Utf8ToWide(zv::FieldText(p.szName)));
    v["ip"] = AnsiFieldUtf8(zv::FieldText(p.szIP));
    v["port"] = p.nHttpPort;
    v["mac"] = zv::WideToUtf8(MacText(p.byMacAddr));
    v["uid"] = AnsiFieldUtf8(zv::FieldText(p.szUid));
    v["version"] = AnsiFieldUtf8(zv::FieldText(p.szVersion));
    v["dhcp"] = p.bDhcp;
    v["mask"] = AnsiFieldUtf8(zv::FieldText(p.szMask));
    v["gateway"] = AnsiFieldUtf8(zv::FieldText(p.szGateway));
    v["dns1"] = AnsiFieldUtf8(zv::FieldText(p.szDns1));
    v["dns2"] = AnsiFieldUtf8(zv::FieldText(p.szDns2));
    return v;
}

std::string JsonText(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "  ";
    b["emitUTF8"] = true;
    std::string text = Json::writeString(b, v);
    // The writer escapes only C0. DEL and C1 (U+0080..U+009F, C2 80..C2 9F in UTF-8) can
    // only stand inside strings, where \u escapes mean the same character.
    std::string out;
    out.reserve(text.size());
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        unsigned code = 0;
        if (c == 0x7F) {
            code = 0x7F;
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) {
            code = static_cast<unsigned char>(text[++i]);
        } else {
            out += static_cast<char>(c);
            continue;
        }
        out += "\\u00";
        out += kHex[code >> 4];
        out += kHex[code & 15];
    }
    return out;
}

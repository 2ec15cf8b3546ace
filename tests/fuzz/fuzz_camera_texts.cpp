// From a datagram to every text printed about the camera it announces: the list row, the
// export line, the command line's table line and its JSON. Each must be valid UTF-8 (the
// fuzzers run in the C locale, which writes UTF-8), the table line and the JSON must
// carry no control character, and the JSON must parse back to the same texts.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/camera_list.h"
#include "camlist/export_formats.h"
#include "cli/camera_text.h"
#include "discovery/datagrams.h"

namespace {

void Add(int32_t ev, void* pData, void* pUser) {
    if (ev == SEARCH_EVENT_FOUND)
        static_cast<CCameraList*>(pUser)->AddCamera(*static_cast<const CameraEntry*>(pData));
}

bool IsScalars(const std::wstring& w) {
    for (wchar_t c : w) {
        auto u = static_cast<unsigned long>(c);
        if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return false;
    }
    return true;
}

// No C0 (but the allowed line ends), DEL or C1 character in UTF-8 text.
bool NoControls(const std::string& s, const char* allowed) {
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && !std::strchr(allowed, c)) || c == 0x7F) return false;
        if (c == 0xC2 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0x80)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool utf8 = zv::LocaleCharset() == "UTF-8";
    CCameraList list;
    HandleReplyDatagram(data, size, Add, &list);
    for (size_t i = 0; i < list.Cameras().size(); ++i) {
        const CameraEntry& e = list.Cameras()[i];
        CameraRow row = MakeCameraRow(e);
        if (!IsScalars(row.strName) || !IsScalars(row.strIP)) std::abort();
        std::string line = ExportLine(static_cast<int>(i) + 1, e);
        if (utf8 && !zv::IsValidUtf8(line)) std::abort();
        std::string table = TableLine(static_cast<int>(i) + 1, e, CameraFlags{});
        if (utf8 && !zv::IsValidUtf8(table)) std::abort();
        if (!NoControls(table, "\r\n")) std::abort();
        if (!NoControls(zv::WideToUtf8(TerminalSafe(row.strName)), "")) std::abort();

        Json::Value v = CameraJson(e, CameraFlags{});
        std::string json = JsonText(v);
        if (!zv::IsValidUtf8(json) || !NoControls(json, "\n")) std::abort();
        Json::CharReaderBuilder b;
        Json::CharReaderBuilder::strictMode(&b.settings_);
        std::unique_ptr<Json::CharReader> reader(b.newCharReader());
        Json::Value back;
        std::string err;
        if (!reader->parse(json.data(), json.data() + json.size(), &back, &err)) std::abort();
        for (const char* key : {"name", "ip", "uid", "version", "mask", "gateway", "dns1", "dns2"})
            if (back[key].asString() != v[key].asString()) std::abort();
        if (back["name"].asString() != zv::WideToUtf8(row.strName)) std::abort();
    }
    return 0;
}

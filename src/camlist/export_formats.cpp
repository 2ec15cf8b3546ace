/*
 * Turns the camera list into CSV and JSON text and writes it to a file. CameraJson builds one
 * object per camera from the entry's fixed-width fields, converted to UTF-8, and its flags. The
 * JSON form serialises an array of those objects through JsonText; the CSV form reads the same
 * objects back member by member in kFields order, so both forms carry the same values.
 * ExportCameras holds the list's lock only while it builds the text and then writes it.
 * ExportCamerasWhole writes through a sibling .part file and renames it into place.
 */
#include "camlist/export_formats.h"

#include <cstdio>
#include <filesystem>

#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/camera_list.h"
#include "discovery/mode_class.h"

namespace {

// Member order of both forms; the CSV header is this list.
const char* const kFields[] = {"mode",
                               "name",
                               "ip",
                               "port",
                               "mac",
                               "uid",
                               "version",
                               "dhcp",
                               "mask",
                               "gateway",
                               "dns1",
                               "dns2",
                               "outside_subnet",
                               "address_conflict",
                               "kind"};

// Fields held in the ANSI code page reach UTF-8 by way of wide text; the name is handled
// differently, being decoded as UTF-8.
std::string AnsiFieldUtf8(std::string_view field) { return zv::WideToUtf8(zv::AnsiToWide(field)); }

// Booleans become true or false and integers become their decimal text, neither of them quoted;
// every other value goes through CsvField as a string.
std::string CsvValue(const Json::Value& v) {
    if (v.isBool()) return v.asBool() ? "true" : "false";
    if (v.isIntegral()) return std::to_string(v.asInt64());
    return CsvField(v.asString());
}

}  // namespace

// out is left untouched when s names no format, so a default the caller set survives a false
// return.
bool ParseExportFormat(std::string_view s, ExportFormat& out) {
    if (s == "txt")
        out = ExportFormat::kText;
    else if (s == "csv")
        out = ExportFormat::kCsv;
    else if (s == "json")
        out = ExportFormat::kJson;
    else
        return false;
    return true;
}

// The member names set here must match kFields, because the CSV form looks each member up by that
// list.
Json::Value CameraJson(const CameraEntry& e, const CameraFlags& flags) {
    const CameraParams& p = e.params;
    Json::Value v(Json::objectValue);
    const bool bDevice = IsDeviceRow(e);
    v["mode"] = bDevice ? "" : ModeLetter(e.nMode);  // a device has no mode class
    v["name"] = zv::WideToUtf8(zv::Utf8ToWide(zv::FieldText(p.szName)));
    v["ip"] = AnsiFieldUtf8(zv::FieldText(p.szIP));
    v["port"] = p.nHttpPort;
    v["mac"] = zv::WideToUtf8(RowMacText(e));
    v["uid"] = AnsiFieldUtf8(zv::FieldText(p.szUid));
    v["version"] = AnsiFieldUtf8(zv::FieldText(p.szVersion));
    v["dhcp"] = p.bDhcp;
    v["mask"] = AnsiFieldUtf8(zv::FieldText(p.szMask));
    v["gateway"] = AnsiFieldUtf8(zv::FieldText(p.szGateway));
    v["dns1"] = AnsiFieldUtf8(zv::FieldText(p.szDns1));
    v["dns2"] = AnsiFieldUtf8(zv::FieldText(p.szDns2));
    v["outside_subnet"] = flags.bOutsideSubnet;
    v["address_conflict"] = flags.bAddressConflict;
    v["kind"] = KindName(KindOf(e));
    return v;
}

// flags may be shorter than cams; each camera past its end gets default-constructed flags.
Json::Value CamerasJson(const std::vector<CameraEntry>& cams,
                        const std::vector<CameraFlags>& flags) {
    Json::Value arr(Json::arrayValue);
    for (size_t i = 0; i < cams.size(); ++i)
        arr.append(CameraJson(cams[i], i < flags.size() ? flags[i] : CameraFlags{}));
    return arr;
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
            // The pre-increment consumes the continuation byte so that it is not copied again on
            // the next pass.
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

std::string CamerasJsonText(const std::vector<CameraEntry>& cams,
                            const std::vector<CameraFlags>& flags) {
    return JsonText(CamerasJson(cams, flags)) + "\n";
}

std::string CamerasCsvText(const std::vector<CameraEntry>& cams,
                           const std::vector<CameraFlags>& flags) {
    std::string out;
    // out is empty only before the first name, so only that name gets no leading comma.
    for (const char* f : kFields) out += std::string(out.empty() ? "" : ",") + f;
    out += "\r\n";
    for (size_t i = 0; i < cams.size(); ++i) {
        Json::Value v = CameraJson(cams[i], i < flags.size() ? flags[i] : CameraFlags{});
        // This compares pointers, not text; it holds only for the first element, since each entry
        // is its own literal.
        for (const char* f : kFields) out += (f == kFields[0] ? "" : ",") + CsvValue(v[f]);
        out += "\r\n";
    }
    return out;
}

std::string CsvField(std::string_view s) {
    // Text with no comma, quote, CR or LF is returned as it is. Otherwise the text is wrapped in
    // quotes and each quote is doubled: a"b,c becomes "a""b,c".
    if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

int ExportCameras(CCameraList& list, const std::string& strPath, ExportFormat format,
                  const NetCardEntry& card) {
    // The text form is left to the list's own export, with no locking or flags done here.
    if (format == ExportFormat::kText) return list.ExportToFile(strPath);
    // The file is opened before the lock is tried, so it is created or truncated even when the
    // list turns out busy; "b" keeps CR LF unchanged.
    FILE* f = std::fopen(strPath.c_str(), "w+b");
    if (f == nullptr) return EXPORT_OPEN_FAILED;
    std::string text;
    // TryLock does not wait. A busy list leaves text empty, and the zero-byte write below still
    // runs so that the file gets closed.
    bool bBuilt = list.TryLock();
    if (bBuilt) {
        const std::vector<CameraEntry>& cams = list.Cameras();
        std::vector<CameraFlags> flags = FlagCameras(cams, card);
        text = format == ExportFormat::kCsv ? CamerasCsvText(cams, flags)
                                            : CamerasJsonText(cams, flags);
        // cams refers into the list, so all reading of it must finish before the unlock.
        list.Unlock();
    }
    bool bWritten = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs whatever the write returned, and a failed close also counts as a failed write.
    bWritten = std::fclose(f) == 0 && bWritten;
    // Busy is reported ahead of any write result.
    if (!bBuilt) return EXPORT_BUSY;
    return bWritten ? EXPORT_OK : EXPORT_WRITE_FAILED;
}

int ExportCamerasWhole(CCameraList& list, const std::string& strPath, ExportFormat format,
                       const NetCardEntry& card) {
    // The .part file lies beside the target, in the same directory, so the rename stays within one
    // filesystem.
    const std::string part = strPath + ".part";
    int rc = ExportCameras(list, part, format, card);
    std::error_code ec;
    // The error_code overloads are used so that a failed rename or remove returns an error instead
    // of throwing.
    if (rc == EXPORT_OK) {
        std::filesystem::rename(part, strPath, ec);
        if (!ec) return EXPORT_OK;
        rc = EXPORT_WRITE_FAILED;
    }
    // Every failure (open, busy, write or rename) ends here. The result of remove is ignored, so a
    // .part file that never got created is no error.
    std::filesystem::remove(part, ec);
    return rc;
}

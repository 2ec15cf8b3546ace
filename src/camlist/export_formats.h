// The camera list in the forms people load into scripts and spreadsheets: a JSON array
// (the command line's search output) and CSV with the same fields, both UTF-8. The
// fixed-width text lines stay with the list itself (CCameraList::BuildExport).
#pragma once
#include <json/json.h>

#include <string>
#include <string_view>
#include <vector>

#include "camlist/address_check.h"
#include "camlist/camera_list.h"
#include "discovery/camera_types.h"

enum class ExportFormat { kText, kCsv, kJson };

// "txt", "csv" or "json"; false for anything else.
bool ParseExportFormat(std::string_view s, ExportFormat& out);

// One camera as a JSON object: mode, name, ip, port, mac, uid, version, dhcp, mask,
// gateway, dns1, dns2, outside_subnet, address_conflict, kind ("vendor", "onvif",
// "device"; a device row has no mode and, when it gave none, no MAC).
Json::Value CameraJson(const CameraEntry& e, const CameraFlags& flags);
// The JSON array of every camera.
Json::Value CamerasJson(const std::vector<CameraEntry>& cams,
                        const std::vector<CameraFlags>& flags);
// v indented, in UTF-8; DEL and the C1 controls are escaped as well as C0, so no text
// that came from the network can drive a terminal the output is shown on.
std::string JsonText(const Json::Value& v);
// JsonText of CamerasJson, with a final line end.
std::string CamerasJsonText(const std::vector<CameraEntry>& cams,
                            const std::vector<CameraFlags>& flags);
// A header row with the JSON object's member names, then one row per camera, CR LF
// line ends; fields holding a comma, a quote or a line break are quoted.
std::string CamerasCsvText(const std::vector<CameraEntry>& cams,
                           const std::vector<CameraFlags>& flags);

// Creates or truncates strPath and writes the list in the given form, holding the
// list's busy flag while it reads (EXPORT_* of camera_list.h; busy leaves the file
// empty). card decides the flags of the CSV and JSON forms.
int ExportCameras(CCameraList& list, const std::string& strPath, ExportFormat format,
                  const NetCardEntry& card);
// What the window and the command line export with: the same, written beside strPath
// and put in its place only when whole, so a busy list or a failed write leaves neither
// an empty nor a cut file behind, and an earlier export under that name untouched.
int ExportCamerasWhole(CCameraList& list, const std::string& strPath, ExportFormat format,
                       const NetCardEntry& card);

// One CSV field, quoted when it must be.
std::string CsvField(std::string_view s);

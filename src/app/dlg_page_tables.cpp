/*
 * Defines the control tables of the General and Others camera pages and of the login dialog, and
 * binds each one to its template number, size and font. The tables stay private to this file, and
 * only the three templates are exported, each viewing its table through a span. Ids here match the
 * enums of the header. Id 1046 is the UID label on General but the version field on Others, so a
 * lookup must use the right page's table.
 */
#include "app/dlg_page_tables.h"

namespace {

// Labels sit at x 10 and fields at x 78. The up-down control 1028 comes right after port edit 1029
// because it attaches to the edit before it; its x of 126 tucks it against the edit's right end at
// 128 (78 + 50).
const DlgControl kGeneral[] = {
    {1037, CtlKind::Label, 132, 10, 8, 61, 8, 0, "lbl1037_name"},
    {1025, CtlKind::ReadOnlyEdit, 0, 78, 5, 130, 14, kCtlTabStop, "edt1025_name"},
    {1038, CtlKind::Label, 133, 10, 24, 61, 8, 0, "lbl1038_port"},
    {1029, CtlKind::LimitEdit, 0, 78, 22, 50, 14, kCtlTabStop, "edt1029_port"},
    {1028, CtlKind::UpDown, 0, 126, 22, 10, 14, 0, "spn1028_port"},
    {1039, CtlKind::Label, 134, 10, 41, 61, 8, 0, "lbl1039_network"},
    {1030, CtlKind::ComboBox, 0, 78, 39, 130, 128, kCtlTabStop, "cbo1030_network"},
    {1040, CtlKind::Label, 135, 10, 59, 61, 8, 0, "lbl1040_ip"},
    {1031, CtlKind::IPv4, 0, 78, 56, 130, 15, kCtlTabStop, "ip1031_ip"},
    {1041, CtlKind::Label, 136, 10, 77, 61, 8, 0, "lbl1041_mask"},
    {1032, CtlKind::IPv4, 0, 78, 74, 130, 15, kCtlTabStop, "ip1032_mask"},
    {1042, CtlKind::Label, 137, 10, 95, 61, 8, 0, "lbl1042_gateway"},
    {1033, CtlKind::IPv4, 0, 78, 92, 130, 15, kCtlTabStop, "ip1033_gateway"},
    {1043, CtlKind::Label, 138, 10, 114, 61, 8, 0, "lbl1043_dns1"},
    {1034, CtlKind::IPv4, 0, 78, 111, 130, 15, kCtlTabStop, "ip1034_dns1"},
    {1044, CtlKind::Label, 139, 10, 132, 61, 8, 0, "lbl1044_dns2"},
    {1035, CtlKind::IPv4, 0, 78, 129, 130, 15, kCtlTabStop, "ip1035_dns2"},
    {1046, CtlKind::Label, 147, 10, 152, 61, 8, 0, "lbl1046_uid"},
    {1027, CtlKind::ReadOnlyEdit, 0, 78, 148, 130, 14, kCtlTabStop, "edt1027_uid"},
    {1045, CtlKind::Label, 140, 10, 169, 61, 8, 0, "lbl1045_web"},
    {1026, CtlKind::ReadOnlyEdit, 0, 78, 166, 130, 14, kCtlTabStop, "edt1026_web"},
    {1036, CtlKind::Button, 141, 211, 166, 38, 14, kCtlTabStop, "btn1036_open"},
    // Nothing reads these two; they stay for the template's sake.
    {1023, CtlKind::Radio, 142, 79, 190, 60, 10, kCtlHidden | kCtlGroupStart, "rad1023_custom"},
    {1024, CtlKind::Radio, 143, 151, 190, 60, 10, kCtlHidden, "rad1024_auto"},
};

// Others shares the General page's size and font (255 x 230, 8 point), so both fit the same tab
// control.
const DlgControl kOthers[] = {
    {1050, CtlKind::Label, 144, 10, 9, 61, 8, 0, "lbl1050_version"},
    {1046, CtlKind::ReadOnlyEdit, 0, 80, 6, 114, 14, kCtlTabStop, "edt1046_version"},
    {1051, CtlKind::Label, 145, 10, 28, 61, 8, 0, "lbl1051_mac"},
    {1047, CtlKind::ReadOnlyEdit, 0, 80, 25, 114, 14, kCtlTabStop, "edt1047_mac"},
    {1052, CtlKind::Label, 146, 10, 47, 61, 8, 0, "lbl1052_ddns"},
    {1048, CtlKind::ReadOnlyEdit, 0, 80, 44, 114, 14, kCtlTabStop, "edt1048_ddns"},
    // Wider than the template's 62 units: "Ręczna aktualizacja" needs the room.
    {1054, CtlKind::Button, 148, 10, 78, 90, 15, kCtlTabStop, "btn1054_manual"},
};

// In template order; the focus goes to the first empty field, not to the first tab stop.
const DlgControl kLogin[] = {
    {1, CtlKind::Button, 156, 32, 63, 50, 14, kCtlDefault | kCtlTabStop, "btn1_ok"},
    {2, CtlKind::Button, 157, 116, 63, 50, 14, kCtlTabStop, "btn2_cancel"},
    {1057, CtlKind::Label, 154, 16, 15, 57, 8, 0, "lbl1057_account"},
    {1058, CtlKind::Label, 155, 16, 37, 57, 8, 0, "lbl1058_password"},
    {1055, CtlKind::Edit, 0, 81, 12, 102, 14, kCtlTabStop, "edt1055_account"},
    {1056, CtlKind::PasswordEdit, 0, 81, 34, 102, 14, kCtlTabStop, "edt1056_password"},
};

}  // namespace

// Caption 0 on both pages: they are shown inside the tab control and have no title bar of their
// own.
const DlgTemplate kGeneralPageTemplate = {129, 0, 255, 230, 8, kGeneral};
const DlgTemplate kOthersPageTemplate = {130, 0, 255, 230, 8, kOthers};
// The login dialog is a top-level window with title 153 but uses the 8-point font of the pages,
// not 9; OK carries kCtlDefault, so it is the default push button.
const DlgTemplate kLoginDlgTemplate = {131, 153, 201, 84, 8, kLogin};

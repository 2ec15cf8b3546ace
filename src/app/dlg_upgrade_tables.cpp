#include "app/dlg_upgrade_tables.h"

namespace {

const DlgControl kSmartControls[] = {
    // Two texts of up to five lines: taller than the template's 34 units, up to the frame.
    {1065, CtlKind::Label, 178, 1, 0, 253, 38, kCtlMultiline, "lbl1065_intro"},
    {1066, CtlKind::Label, 179, 1, 38, 253, 38, kCtlMultiline, "lbl1066_hint"},
    {0, CtlKind::GroupBox, 0, 1, 76, 253, 40, 0, "grp_account"},
    {1070, CtlKind::Label, 180, 5, 86, 72, 8, 0, "lbl1070_account"},
    {1067, CtlKind::Edit, 0, 84, 83, 82, 14, kCtlTabStop, "edt1067_account"},
    {1071, CtlKind::Label, 181, 5, 101, 72, 8, 0, "lbl1071_password"},
    // Plain text, not masked: the hint above tells the default password anyway.
    {1068, CtlKind::Edit, 0, 84, 99, 82, 14, kCtlTabStop, "edt1068_password"},
    {1069, CtlKind::Button, 182, 171, 90, 78, 16, kCtlTabStop, "btn1069_upgrade"},
    {1072, CtlKind::GroupBox, 183, 1, 116, 253, 114, 0, "grp1072_log"},
    {1073, CtlKind::ListBox, 0, 3, 126, 250, 102, kCtlTabStop, "lst1073_log"},
};

const DlgControl kManualControls[] = {
    {1059, CtlKind::Radio, 162, 53, 14, 102, 10, kCtlGroupStart | kCtlTabStop, "rad1059_web"},
    {1060, CtlKind::Radio, 163, 170, 14, 102, 10, 0, "rad1060_system"},
    {1063, CtlKind::Label, 164, 12, 33, 36, 8, 0, "lbl1063_file"},
    {1061, CtlKind::ReadOnlyEdit, 0, 53, 31, 210, 14, kCtlTabStop, "edt1061_file"},
    {1062, CtlKind::Button, 167, 265, 29, 41, 16, kCtlTabStop, "btn1062_open"},
    {1, CtlKind::Button, 165, 53, 55, 56, 16, kCtlTabStop, "btn1_upgrade"},
    {2, CtlKind::Button, 166, 177, 55, 56, 16, kCtlTabStop, "btn2_exit"},
    {1064, CtlKind::Label, 0, 12, 77, 290, 8, 0, "lbl1064_status"},
    // Under the status line, as wide: the line keeps its room for the longest texts.
    {kIdUploadBar, CtlKind::Progress, 0, 12, 88, 290, 11, 0, "bar_upload"},
};

}  // namespace

const DlgTemplate kSmartUpgradeTemplate = {132, 0, 255, 230, 8, kSmartControls};
// 96 units and the progress bar's row of 12.
const DlgTemplate kManualUpgradeTemplate = {133, 161, 316, 108, 8, kManualControls};

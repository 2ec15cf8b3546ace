/*
 * Holds the main window's and the About box's control tables, and derives the main window's grown
 * layout from the fixed one. MainDlgLayout copies template 102's controls in table order and
 * shifts each one by its id. The camera panel and tab control grow both ways, and the list and its
 * frame grow only downwards. Controls under them move down, and the Find, Apply and Close row also
 * moves right by half the width growth.
 */
#include "app/dlg_main_tables.h"

namespace {

// Template 102. Every control with its kind; captions are string ids.
const DlgControl kMainControls[] = {
    {1002, CtlKind::GroupBox, 102, 2, 3, 187, 109, 0, "grp1002_computer"},
    {1009, CtlKind::Label, 103, 7, 16, 64, 8, 0, "lbl1009_adapter"},
    {1008, CtlKind::ComboBox, 0, 75, 13, 106, 107, 0, "cbo1008_adapter"},
    {1010, CtlKind::Label, 104, 7, 32, 64, 8, 0, "lbl1010_ip"},
    {1003, CtlKind::ReadOnlyEdit, 0, 75, 28, 106, 14, 0, "edt1003_ip"},
    {1011, CtlKind::Label, 105, 7, 48, 64, 8, 0, "lbl1011_mask"},
    {1004, CtlKind::ReadOnlyEdit, 0, 75, 44, 106, 14, 0, "edt1004_mask"},
    {1012, CtlKind::Label, 106, 7, 64, 64, 8, 0, "lbl1012_gateway"},
    {1005, CtlKind::ReadOnlyEdit, 0, 75, 60, 106, 14, 0, "edt1005_gateway"},
    {1013, CtlKind::Label, 107, 7, 80, 64, 8, 0, "lbl1013_dns1"},
    {1006, CtlKind::ReadOnlyEdit, 0, 75, 76, 106, 14, 0, "edt1006_dns1"},
    {1014, CtlKind::Label, 108, 7, 96, 64, 8, 0, "lbl1014_dns2"},
    {1007, CtlKind::ReadOnlyEdit, 0, 75, 92, 106, 14, 0, "edt1007_dns2"},
    {1015, CtlKind::GroupBox, 109, 2, 112, 187, 139, 0, "grp1015_cameras"},
    {1017, CtlKind::ListView, 0, 5, 122, 181, 110, 0, "lst1017_cameras"},
    {1019, CtlKind::Label, 115, 8, 237, 99, 8, 0, "lbl1019_count"},
    {1018, CtlKind::Button, 116, 130, 234, 50, 14, 0, "btn1018_export"},
    {1021, CtlKind::Button, 127, 130, 256, 50, 14, 0, "btn1021_onekey"},
    {1016, CtlKind::GroupBox, 110, 192, 3, 224, 248, 0, "grp1016_camera_info"},
    {1000, CtlKind::ComboBox, 0, 337, 1, 77, 133, 0, "cbo1000_language"},
    {1022, CtlKind::Tab, 0, 195, 21, 219, 226, 0, "tab1022_pages"},
    {1020, CtlKind::Button, 126, 218, 256, 50, 14, 0, "btn1020_find"},
    {1, CtlKind::Button, 128, 279, 256, 50, 14, 0, "btn1_apply"},
    {2, CtlKind::Button, 129, 340, 256, 50, 14, 0, "btn2_close"},
};

// Template 100.
const DlgControl kAboutControls[] = {
    {0, CtlKind::Icon, 0, 14, 14, 21, 20, 0, "ico_program"},
    {0, CtlKind::Label, 0, 42, 14, 114, 8, 0, "lbl_version"},
    {1, CtlKind::Button, 156, 113, 41, 50, 14, kCtlDefault, "btn1_ok"},
};

}  // namespace

// The table becomes a span here, so the control count comes from the array itself and needs no
// separate number.
const DlgTemplate kMainDlgTemplate = {102, 158, 419, 274, 9, kMainControls};
// Two About controls share id 0 (the icon and the version label), so FindControl with id 0 returns
// the icon, the first of them in the table.
const DlgTemplate kAboutDlgTemplate = {100, 159, 170, 62, 9, kAboutControls};

std::vector<DlgControl> MainDlgLayout(int dx, int dy) {
    // Every call starts again from the base positions, so dx and dy are totals, not increments,
    // and the shared template is never changed.
    std::vector<DlgControl> v(kMainDlgTemplate.controls.begin(), kMainDlgTemplate.controls.end());
    for (DlgControl& c : v) {
        switch (c.nId) {
            case 1016:  // the camera information frame and its tab control
            case 1022:
                c.cx += dx;
                c.cy += dy;
                break;
            case 1015:  // the camera list's frame and the list
            case 1017:
                c.cy += dy;
                break;
            // At x 337 with width 77 the box ends at 414, the tab control's right edge (195 +
            // 219); moving it by dx keeps the two aligned as the tab widens.
            case 1000:  // the language box stays at the frame's right end
                c.x += dx;
                break;
            case 1019:  // under the list
            case 1018:
            case 1021:
                c.y += dy;
                break;
            case 1020:  // under the tab control, spread along its width
            case 1:
            case 2:
                // Only half the width growth: with dx = 40, Find moves from x 218 to 238, Apply
                // from 279 to 299 and Close from 340 to 360. Their spacing stays, and integer
                // division drops a unit when dx is odd.
                c.x += dx / 2;
                c.y += dy;
                break;
            // The adapter frame and its labels and fields keep their place and size.
            default:
                break;
        }
    }
    return v;
}

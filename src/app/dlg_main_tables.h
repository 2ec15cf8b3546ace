// The main window's and the About box's control tables, as data every front end renders.
#pragma once
#include <vector>

#include "app/dialog_schema.h"
#include "zarvon_version.h"

extern const DlgTemplate kMainDlgTemplate;   // template 102, 419 x 274
extern const DlgTemplate kAboutDlgTemplate;  // template 100, 170 x 62
// The status line under the template's controls (two lines of text): what became of the
// last settings change, why the selected camera is flagged, or why the search cannot
// work. The window is this much taller than the template.
constexpr int kStatusRowDu = 20;
// The About box's version text.
constexpr const wchar_t* kAboutVersion = L"V" ZARVON_VERSION_W;

// The main window's layout with the camera panel grown by dx, dy dialog units: the tab
// control, its frame and the left list grow, the controls right of and below them move
// along; order and roles stay.
std::vector<DlgControl> MainDlgLayout(int dx, int dy);

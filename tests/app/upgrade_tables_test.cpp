// The upgrade windows' control tables as any front end renders them: every control
// inside its template, no id twice, and the kinds a native dialog needs.
#include <gtest/gtest.h>

#include <set>

#include "app/dlg_upgrade_tables.h"

namespace {

TEST(UpgradeTables, ControlsFitTheirTemplateOnceEach) {
    for (const DlgTemplate* t : {&kSmartUpgradeTemplate, &kManualUpgradeTemplate}) {
        SCOPED_TRACE(t->nId);
        std::set<int> ids;
        std::set<std::string> names;
        for (const DlgControl& c : t->controls) {
            SCOPED_TRACE(c.szName);
            EXPECT_TRUE(c.nId == 0 || ids.insert(c.nId).second);
            EXPECT_TRUE(names.insert(c.szName).second);
            EXPECT_GE(c.x, 0);
            EXPECT_GE(c.y, 0);
            EXPECT_LE(c.x + c.cx, t->cx);
            EXPECT_LE(c.y + c.cy, t->cy);
        }
    }
}

TEST(UpgradeTables, KindsAreWhatTheWindowsShow) {
    struct Case {
        const DlgTemplate& t;
        int nId;
        CtlKind kind;
        int nCaption;
    } cases[] = {
        {kSmartUpgradeTemplate, 1073, CtlKind::ListBox, 0},
        {kSmartUpgradeTemplate, 1069, CtlKind::Button, 182},
        {kSmartUpgradeTemplate, 1067, CtlKind::Edit, 0},
        {kSmartUpgradeTemplate, 1068, CtlKind::Edit, 0},  // shown as typed
        {kSmartUpgradeTemplate, 1072, CtlKind::GroupBox, 183},
        {kSmartUpgradeTemplate, 0, CtlKind::GroupBox, 0},
        {kManualUpgradeTemplate, 1059, CtlKind::Radio, 162},
        {kManualUpgradeTemplate, 1060, CtlKind::Radio, 163},
        {kManualUpgradeTemplate, 1061, CtlKind::ReadOnlyEdit, 0},
        {kManualUpgradeTemplate, 1064, CtlKind::Label, 0},
        {kManualUpgradeTemplate, kIdUploadBar, CtlKind::Progress, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nId);
        const DlgControl* p = FindControl(c.t.controls, c.nId);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, c.kind);
        EXPECT_EQ(p->nCaption, c.nCaption);
    }
    // The two radio buttons form one group that starts at the web UI's.
    EXPECT_TRUE(FindControl(kManualUpgradeTemplate.controls, 1059)->nStyle & kCtlGroupStart);
    EXPECT_FALSE(FindControl(kManualUpgradeTemplate.controls, 1060)->nStyle & kCtlGroupStart);
}

}  // namespace

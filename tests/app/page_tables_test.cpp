// The page and login tables: every control with its kind, inside its template, ids unique.
#include <gtest/gtest.h>

#include <set>

#include "app/dlg_page_tables.h"

namespace {

// Looks up each listed control by id in its template and checks its kind. It then checks the
// control counts and the default button. For all three templates it checks unique ids and names,
// fit inside the template, and which kinds carry a caption.
TEST(PageTables, EveryControlHasItsKindAndFitsItsTemplate) {
    struct Want {
        const DlgTemplate* t;
        int nId;
        CtlKind kind;
    };
    const Want wants[] = {
        {&kGeneralPageTemplate, 1029, CtlKind::LimitEdit},
        {&kGeneralPageTemplate, 1028, CtlKind::UpDown},
        {&kGeneralPageTemplate, 1030, CtlKind::ComboBox},
        {&kGeneralPageTemplate, 1031, CtlKind::IPv4},
        {&kGeneralPageTemplate, 1035, CtlKind::IPv4},
        {&kGeneralPageTemplate, 1025, CtlKind::ReadOnlyEdit},
        {&kGeneralPageTemplate, 1036, CtlKind::Button},
        {&kGeneralPageTemplate, 1024, CtlKind::Radio},
        {&kGeneralPageTemplate, 1046, CtlKind::Label},
        {&kOthersPageTemplate, 1048, CtlKind::ReadOnlyEdit},
        {&kOthersPageTemplate, 1054, CtlKind::Button},
        {&kLoginDlgTemplate, 1056, CtlKind::PasswordEdit},
        {&kLoginDlgTemplate, 1055, CtlKind::Edit},
        {&kLoginDlgTemplate, 1, CtlKind::Button},
    };
    for (const Want& w : wants) {
        // FindControl gives null for an absent id. ASSERT_NE ends the test before the dereference,
        // and the message shows "template id/control id".
        const DlgControl* c = FindControl(w.t->controls, w.nId);
        ASSERT_NE(c, nullptr) << w.t->nId << "/" << w.nId;
        EXPECT_EQ(c->kind, w.kind) << w.t->nId << "/" << w.nId;
    }
    // Fixed counts make an added or removed control fail here even when it is not in the wants
    // list.
    EXPECT_EQ(kGeneralPageTemplate.controls.size(), 24u);
    EXPECT_EQ(kOthersPageTemplate.controls.size(), 7u);
    EXPECT_EQ(kLoginDlgTemplate.controls.size(), 6u);
    // The wants loop has already asserted that control 1 exists in the login template. Here it
    // must also carry the kCtlDefault style bit.
    EXPECT_TRUE(FindControl(kLoginDlgTemplate.controls, 1)->nStyle & kCtlDefault);
    for (const DlgTemplate* t : {&kGeneralPageTemplate, &kOthersPageTemplate, &kLoginDlgTemplate}) {
        std::set<int> ids;
        std::set<std::string> names;
        for (const DlgControl& c : t->controls) {
            // insert returns false for an element already in the set, so a repeated id or name
            // fails with its template and control.
            EXPECT_TRUE(ids.insert(c.nId).second) << t->nId << "/" << c.nId;
            EXPECT_TRUE(names.insert(c.szName).second) << c.szName;
            // The right and bottom edges must lie within the template. For example, x 200 with cx
            // 60 in a template 250 wide fails, since 260 > 250.
            EXPECT_LE(c.x + c.cx, t->cx) << c.szName;
            EXPECT_LE(c.y + c.cy, t->cy) << c.szName;
            // Labels and buttons carry a caption; fields get theirs from the camera.
            const bool bCaptioned =
                c.kind == CtlKind::Label || c.kind == CtlKind::Button || c.kind == CtlKind::Radio;
            // Radios count as captioned along with labels and buttons. Any other kind with a
            // caption, or a captioned kind without one, fails.
            EXPECT_EQ(c.nCaption != 0, bCaptioned) << c.szName;
        }
    }
}

}  // namespace

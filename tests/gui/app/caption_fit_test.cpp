// Every caption of every window, page and dialog, in each of the four languages, must fit
// its control as the toolkit renders it: no clipped labels, buttons, group titles, radio
// buttons, tabs or column headers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <string>
#include <vector>

#include "gui/app/about_dlg.h"
#include "gui/app/zarvon_dlg.h"
#include "gui/controls/xp_button.h"
#include "gui/pages/login_dialog.h"
#include "gui/upgrade/manual_upgrade_dialog.h"
#include "gui_fixture.h"
#include "i18n/string_table.h"
#include "qt_app_env.h"

namespace {

// Registered at namespace scope, so the private namespace is entered before the first test and
// before any socket thread starts.
const auto* const g_net = ::testing::AddGlobalTestEnvironment(new CPrivateNetworkEnv);

// Room a push button's face keeps around its caption, each side.
constexpr int kButtonPad = CXPButton::kEdgeX + 2;

// Builds a message such as window/control "text" needs 120 px, has 100, using the object names of
// the control's window and of the control itself.
std::string Describe(const QWidget* w, const QString& text, int need, int have) {
    return (w->window()->objectName() + "/" + w->objectName() + " \"" + text + "\" needs " +
            QString::number(need) + " px, has " + QString::number(have))
        .toStdString();
}

void CheckLabel(const QLabel* l, std::vector<std::string>& out) {
    // Labels with no text, or showing a pixmap, have no caption to clip.
    if (l->text().isEmpty() || !l->pixmap().isNull()) return;
    const QRect rc = l->contentsRect();
    const QFontMetrics fm(l->font());
    // A wrapping label is judged by the height its text needs at the current width. Any other
    // label is judged by the single-line advance against its contents width, and by font height
    // against its contents height.
    if (l->wordWrap()) {
        const int need = l->heightForWidth(l->width());
        if (need > l->height()) out.push_back(Describe(l, l->text(), need, l->height()));
        return;
    }
    const int need = fm.horizontalAdvance(l->text());
    if (need > rc.width()) out.push_back(Describe(l, l->text(), need, rc.width()));
    if (fm.height() > rc.height()) out.push_back(Describe(l, l->text(), fm.height(), rc.height()));
}

void CheckButton(const QAbstractButton* b, std::vector<std::string>& out) {
    if (b->text().isEmpty()) return;
    // A radio button's size hint includes its indicator, so the hint width stands in for the
    // caption's need.
    if (qobject_cast<const QRadioButton*>(b)) {
        const int need = b->sizeHint().width();
        if (need > b->width()) out.push_back(Describe(b, b->text(), need, b->width()));
        return;
    }
    const QFontMetrics fm(b->font());
    // Any other button needs its caption's advance plus kButtonPad on each side. For example, a 60
    // px caption needs 60 + 2 × kButtonPad.
    const int need = fm.horizontalAdvance(b->text()) + 2 * kButtonPad;
    if (need > b->width()) out.push_back(Describe(b, b->text(), need, b->width()));
    if (fm.height() + 2 * CXPButton::kEdgeY > b->height())
        out.push_back(Describe(b, b->text(), fm.height() + 4, b->height()));
}

void CheckGroup(const QGroupBox* g, std::vector<std::string>& out) {
    if (g->title().isEmpty()) return;
    // A group title is allowed 16 px beyond the text itself.
    const int need = QFontMetrics(g->font()).horizontalAdvance(g->title()) + 16;
    if (need > g->width()) out.push_back(Describe(g, g->title(), need, g->width()));
}

void CheckTabs(const QTabBar* t, std::vector<std::string>& out) {
    for (int i = 0; i < t->count(); ++i) {
        const QRect rc = t->tabRect(i);
        // right() is the last pixel inside the rectangle, so a tab whose right() reaches the bar's
        // width extends past the bar's edge.
        if (rc.right() >= t->width())
            out.push_back(Describe(t, t->tabText(i), rc.right() + 1, t->width()));
        const int need = QFontMetrics(t->font()).horizontalAdvance(t->tabText(i));
        if (need > rc.width()) out.push_back(Describe(t, t->tabText(i), need, rc.width()));
    }
}

void CheckHeader(const QHeaderView* h, std::vector<std::string>& out) {
    const QFontMetrics fm(h->font());
    for (int i = 0; i < h->count(); ++i) {
        const QString text = h->model()->headerData(i, h->orientation()).toString();
        // Each header section must hold its text plus 8 px.
        const int need = fm.horizontalAdvance(text) + 8;
        if (need > h->sectionSize(i)) out.push_back(Describe(h, text, need, h->sectionSize(i)));
    }
}

// A control must also lie inside its parent: a page wider than its tab cuts its controls.
void CheckInside(const QWidget* w, std::vector<std::string>& out) {
    const QWidget* p = w->parentWidget();
    // Windows and parentless widgets are skipped. Geometry is in parent coordinates, so it can be
    // compared directly with the parent's rect.
    if (!p || w->isWindow()) return;
    if (!p->rect().contains(w->geometry()))
        out.push_back(Describe(w, "(outside its parent)", w->geometry().right() + 1, p->width()));
}

std::vector<std::string> Clipped(QWidget* root) {
    std::vector<std::string> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Only controls visible under root and given an object name are checked, so unnamed inner
        // parts of composite widgets are left out.
        if (!w->isVisibleTo(root) || w->objectName().isEmpty()) continue;
        CheckInside(w, out);
        if (auto* l = qobject_cast<QLabel*>(w)) CheckLabel(l, out);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) CheckButton(b, out);
        if (auto* g = qobject_cast<QGroupBox*>(w)) CheckGroup(g, out);
        // Tabs are checked through their tab widget's bar, and tables only through their
        // horizontal header.
        if (auto* t = qobject_cast<QTabWidget*>(w)) CheckTabs(t->tabBar(), out);
        if (auto* v = qobject_cast<QTableView*>(w)) CheckHeader(v->horizontalHeader(), out);
    }
    return out;
}

class CaptionFitTest : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
    // Runs even when the test fails partway, so later tests start in language 0.
    void TearDown() override { SetLanguage(0); }
    void Expect(QWidget& w, int lang) {
        w.show();
        // Showing and polishing the widget settles its geometry and fonts before anything is
        // measured. Each clipped caption becomes a separate failure tagged with its language.
        w.ensurePolished();
        for (const std::string& s : Clipped(&w)) ADD_FAILURE() << "language " << lang << ": " << s;
    }
    CRecordingBoxes boxes;
};

TEST_F(CaptionFitTest, EveryCaptionFitsInEveryLanguage) {
    // An adapter without IPv4 puts the longest text where the count stands.
    CFakeAdapters cards{{{"Adapter", ""}}};
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        SetLanguage(lang);
        // The windows are built after SetLanguage so that they take that language's texts.
        CZarvonDlg main(nullptr, &cards);
        // A device row's kind stands in the mode column, made for a letter.
        QTableView* list = main.CameraListView();
        // Kind strings are row data, not widgets, so Clipped never sees them. They are measured
        // against column 0 with the same 8 px margin used for headers.
        for (int nKind : {460, 461}) {
            const QString kind = QString::fromStdWString(LoadStrId(nKind));
            const int need = QFontMetrics(list->font()).horizontalAdvance(kind) + 8;
            if (need > list->columnWidth(0))
                ADD_FAILURE() << "language " << lang << ": "
                              << Describe(list, kind, need, list->columnWidth(0));
        }
        auto* tab = main.findChild<QTabWidget*>("tab1022_pages");
        for (int page = 0; page < tab->count(); ++page) {
            // Making each page current in turn makes its controls visible under main, because
            // Clipped skips hidden ones.
            tab->setCurrentIndex(page);
            Expect(main, lang);
        }
        // Closes the main window before the separate dialogs are shown and measured.
        main.done(0);
        CDlgLogin login;
        Expect(login, lang);
        CAboutDlg about;
        Expect(about, lang);
        CManualUpgd manual;
        Expect(manual, lang);
    }
}

}  // namespace

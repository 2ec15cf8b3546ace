/*
 * Builds the About box from the kAboutDlgTemplate control table. Each row becomes an icon label,
 * the OK button or the version label, placed through dialog units measured from the dialog font.
 * The window's size and title come from the same template.
 */
#include "gui/app/about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/dlg_main_tables.h"
#include "gui/app/app_icon.h"
#include "gui/app/dialog_units.h"
#include "i18n/string_table.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("dlg100_about");
    setFont(DialogFont());
    // Measured from font() after setFont, so every size follows DialogFont rather than the
    // parent's font.
    const CDialogUnits units(font());
    const DlgTemplate& t = kAboutDlgTemplate;
    setFixedSize(units.Size(t.cx, t.cy));
    for (const DlgControl& c : t.controls) {
        const QRect rc = units.Rect(c.x, c.y, c.cx, c.cy);
        QWidget* w = nullptr;
        if (c.kind == CtlKind::Icon) {
            auto* icon = new QLabel(this);
            // The icon is square, with the shorter side of its rectangle: a 32 by 20 pixel
            // rectangle gets a 20 by 20 pixmap.
            const int side = std::min(rc.width(), rc.height());
            icon->setPixmap(AppIcon().pixmap(side, side));
            w = icon;
        } else if (c.kind == CtlKind::Button) {
            // A plain button: the About box keeps the platform's.
            m_btnOk = new QPushButton(QString::fromStdWString(LoadStrId(c.nCaption)), this);
            // A row whose style carries kCtlDefault makes its button the default one.
            m_btnOk->setDefault((c.nStyle & kCtlDefault) != 0);
            connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
            w = m_btnOk;
        } else {
            // Any row that is neither icon nor button shows kAboutVersion, whatever caption id it
            // holds.
            w = new QLabel(QString::fromStdWString(kAboutVersion), this);
        }
        w->setObjectName(c.szName);
        w->setGeometry(rc);
    }
    setWindowIcon(AppIcon());
    setWindowTitle(QString::fromStdWString(LoadStrId(t.nCaption)));
}

/*
 * Turns a control table into Qt widgets. NewWidget picks the widget class from each row's kind,
 * CreateTableControl names the widget with the row's name and places it in dialog units, and
 * TableControl later finds it again by that name among the parent's direct children, so lookups
 * depend on rows having distinct names. SetTableCaptions fills in the captions through that same
 * lookup, so the controls must be created before it runs. CUpDownArrows is a standalone pair of
 * auto-repeating arrow buttons that reports each step through a callback.
 */
#include "gui/pages/page_controls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "gui/app/dialog_units.h"
#include "gui/controls/field_look.h"
#include "gui/controls/ipv4_edit.h"
#include "gui/controls/limit_edit.h"
#include "gui/controls/xp_button.h"
#include "i18n/string_table.h"

CUpDownArrows::CUpDownArrows(QWidget* parent)
    : QWidget(parent), m_btnUp(new QToolButton(this)), m_btnDown(new QToolButton(this)) {
    // The widget itself takes the focus by Tab or click, so Up and Down reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    m_btnUp->setObjectName("up");
    m_btnDown->setObjectName("down");
    m_btnUp->setArrowType(Qt::UpArrow);
    m_btnDown->setArrowType(Qt::DownArrow);
    // The buttons never take the focus away from the widget, and auto-repeat turns a held button
    // into a series of clicked signals, each one Press.
    for (QToolButton* b : {m_btnUp, m_btnDown}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_btnUp, &QToolButton::clicked, this, [this] { Press(+1); });
    connect(m_btnDown, &QToolButton::clicked, this, [this] { Press(-1); });
}

// With no m_onDelta set, a press does nothing.
void CUpDownArrows::Press(int nDelta) {
    if (m_onDelta) m_onDelta(nDelta);
}

// Only Up and Down are consumed; every other key goes to the base handler.
void CUpDownArrows::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Up) return Press(+1);
    if (e->key() == Qt::Key_Down) return Press(-1);
    QWidget::keyPressEvent(e);
}

// The up button gets the rounded-down half and the down button the rest: at 15 px tall they get 7
// and 8 px, so an odd height loses no pixel row.
void CUpDownArrows::resizeEvent(QResizeEvent*) {
    const int h = height() / 2;
    m_btnUp->setGeometry(0, 0, width(), h);
    m_btnDown->setGeometry(0, h, width(), height() - h);
}

namespace {

// Button rows take their default-button state from the kCtlDefault style bit, and any kind not
// listed falls back to a plain QLineEdit.
QWidget* NewWidget(QWidget* parent, const DlgControl& c) {
    switch (c.kind) {
        case CtlKind::Label:
            return new QLabel(parent);
        case CtlKind::GroupBox:
            return new QGroupBox(parent);
        case CtlKind::ReadOnlyEdit: {
            auto* e = new QLineEdit(parent);
            e->setReadOnly(true);
            ShowFieldLook(e, FieldLook::ReadOnly);
            return e;
        }
        case CtlKind::PasswordEdit: {
            auto* e = new QLineEdit(parent);
            e->setEchoMode(QLineEdit::Password);
            return e;
        }
        case CtlKind::LimitEdit:
            return new CLimitEdit(parent);
        case CtlKind::UpDown:
            return new CUpDownArrows(parent);
        case CtlKind::ComboBox:
            return new QComboBox(parent);
        case CtlKind::IPv4:
            return new CIPv4Edit(parent);
        case CtlKind::Radio:
            return new QRadioButton(parent);
        case CtlKind::Button: {
            auto* b = new CXPButton(parent);
            b->setDefault(c.nStyle & kCtlDefault);
            b->setAutoDefault(c.nStyle & kCtlDefault);
            return b;
        }
        default:  // Edit, and kinds these pages do not use
            return new QLineEdit(parent);
    }
}

}  // namespace

QWidget* CreateTableControl(QWidget* parent, const CDialogUnits& units, const DlgControl& c) {
    QWidget* w = NewWidget(parent, c);
    // This name is the key that TableControl searches for, so two rows with the same name would
    // make lookups ambiguous.
    w->setObjectName(c.szName);
    QRect rc = units.Rect(c.x, c.y, c.cx, c.cy);
    if (c.kind == CtlKind::ComboBox) rc.setHeight(w->sizeHint().height());
    w->setGeometry(rc);
    // Hidden rows are also disabled, so showing one later needs both setVisible and setEnabled.
    if (c.nStyle & kCtlHidden) {
        w->setVisible(false);
        w->setEnabled(false);
    }
    return w;
}

void CreateTableControls(QWidget* parent, const CDialogUnits& units, const DlgTemplate& t) {
    for (const DlgControl& c : t.controls) CreateTableControl(parent, units, c);
}

// Null both when nId is not in the table and when no direct child of parent carries the row's
// name.
QWidget* TableControl(const QWidget* parent, const DlgTemplate& t, int nId) {
    const DlgControl* c = FindControl(t.controls, nId);
    return c ? parent->findChild<QWidget*>(c->szName, Qt::FindDirectChildrenOnly) : nullptr;
}

// Rows with caption 0 are skipped. The widget's class picks the setter: radio buttons and
// CXPButton are QAbstractButton, edit fields get no text, and a null widget matches no cast.
void SetTableCaptions(const QWidget* parent, const DlgTemplate& t) {
    for (const DlgControl& c : t.controls) {
        if (!c.nCaption) continue;
        const QString text = QString::fromStdWString(LoadStrId(c.nCaption));
        QWidget* w = TableControl(parent, t, c.nId);
        if (auto* lbl = qobject_cast<QLabel*>(w)) lbl->setText(text);
        if (auto* btn = qobject_cast<QAbstractButton*>(w)) btn->setText(text);
        if (auto* box = qobject_cast<QGroupBox*>(w)) box->setTitle(text);
    }
}

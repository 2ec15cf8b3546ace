#include "gui/controls/ipv4_edit.h"

#include "gui/controls/field_look.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStringList>

namespace {

// The box text of one dotted part: up to three digits as they are (300 stays 300, for
// the checks to refuse with a message); anything else leaves the box empty.
QString OctetText(const QString& part) {
    const QString t = part.trimmed();
    if (t.isEmpty() || t.size() > 3) return QString();
    for (QChar c : t)
        if (c.unicode() < '0' || c.unicode() > '9') return QString();
    return t;
}

bool OverRange(const QString& box) { return !box.isEmpty() && box.toInt() > 255; }

}  // namespace

CIPv4Edit::CIPv4Edit(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            row->addWidget(dot);
        }
        auto* edt = new QLineEdit(this);
        edt->setObjectName(QStringLiteral("octet%1").arg(i));
        edt->setFrame(false);
        edt->setAlignment(Qt::AlignCenter);
        edt->setMaxLength(3);
        // Only the first box is a Tab stop: the field is one stop, not four.
        edt->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        edt->installEventFilter(this);
        connect(edt, &QLineEdit::textEdited, this, [this, i] {
            OnOctetEdited(i);
            emit Edited();
        });
        row->addWidget(edt, 1);
        m_edtOctet[i] = edt;
    }
    setFocusProxy(m_edtOctet[0]);
    UpdateBackground();
}

void CIPv4Edit::SetText(const QString& strAddr) {
    const QStringList parts = strAddr.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        m_edtOctet[i]->setText(i < parts.size() ? OctetText(parts[i]) : QString());
    UpdateOctetCues();
    MarkEdited(false);
}

QString CIPv4Edit::Text() const {
    QStringList parts;
    bool bAny = false;
    for (QLineEdit* edt : m_edtOctet) {
        parts << edt->text();
        bAny = bAny || !edt->text().isEmpty();
    }
    return bAny ? parts.join(QLatin1Char('.')) : QString();
}

void CIPv4Edit::ClearAddress() {
    for (QLineEdit* edt : m_edtOctet) edt->clear();
    UpdateOctetCues();
}

void CIPv4Edit::MarkEdited(bool bEdited) {
    if (m_bEdited == bEdited) return;
    m_bEdited = bEdited;
    // A field that no longer shows the camera's value is tinted, so the user sees what
    // Apply will send.
    ShowFieldLook(this, LookOf(m_bReadOnly, m_bEdited));
}

void CIPv4Edit::SetReadOnly(bool bReadOnly) {
    m_bReadOnly = bReadOnly;
    for (QLineEdit* edt : m_edtOctet) edt->setReadOnly(bReadOnly);
    ShowFieldLook(this, LookOf(m_bReadOnly, m_bEdited));
}

bool CIPv4Edit::HasOverRangeOctet() const {
    for (QLineEdit* edt : m_edtOctet)
        if (OverRange(edt->text())) return true;
    return false;
}

void CIPv4Edit::UpdateOctetCues() {
    // A number over 255 stays as typed, shown in red: Apply refuses it and says why.
    for (QLineEdit* edt : m_edtOctet) {
        QPalette pal = edt->palette();
        pal.setColor(QPalette::Text,
                     OverRange(edt->text()) ? QColor(192, 0, 0) : palette().color(QPalette::Text));
        edt->setPalette(pal);
    }
}

void CIPv4Edit::OnOctetEdited(int i) {
    QLineEdit* edt = m_edtOctet[i];
    QString digits;
    for (QChar c : edt->text())
        if (c.unicode() >= '0' && c.unicode() <= '9') digits += c;
    if (digits != edt->text()) edt->setText(digits);
    UpdateOctetCues();
    if (digits.size() == 3 && i < 3) {
        m_edtOctet[i + 1]->setFocus();
        m_edtOctet[i + 1]->selectAll();
    }
}

void CIPv4Edit::MoveTo(int i, int nCursor) {
    m_edtOctet[i]->setFocus();
    m_edtOctet[i]->setCursorPosition(nCursor < 0 ? int(m_edtOctet[i]->text().size()) : nCursor);
}

bool CIPv4Edit::HasFocusInside() const {
    for (QLineEdit* edt : m_edtOctet)
        if (edt->hasFocus()) return true;
    return false;
}

bool CIPv4Edit::eventFilter(QObject* watched, QEvent* e) {
    int i = 0;
    while (i < 4 && m_edtOctet[i] != watched) ++i;
    if (i == 4) return QFrame::eventFilter(watched, e);
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) update();
    if (e->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, e);
    const auto* key = static_cast<QKeyEvent*>(e);
    QLineEdit* edt = m_edtOctet[i];
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        // Tab leaves the whole field: the chain goes on from its first box.
        if (i > 0) m_edtOctet[0]->setFocus(Qt::TabFocusReason);
        return false;
    }
    const bool bPlain = !edt->hasSelectedText();
    if (key->key() == Qt::Key_Right && bPlain && i < 3 &&
        edt->cursorPosition() == edt->text().size()) {
        MoveTo(i + 1, 0);
        return true;
    }
    if (key->key() == Qt::Key_Left && bPlain && i > 0 && edt->cursorPosition() == 0) {
        MoveTo(i - 1, -1);
        return true;
    }
    if (key->text() == QLatin1String(".") || key->key() == Qt::Key_Period) {
        // A dot ends the box (an empty box keeps the cursor, as the platform's does).
        if (i < 3 && !edt->text().isEmpty()) {
            m_edtOctet[i + 1]->setFocus();
            m_edtOctet[i + 1]->selectAll();
        }
        return true;
    }
    if (key->key() == Qt::Key_Backspace && edt->text().isEmpty() && i > 0) {
        MoveTo(i - 1, -1);
        return true;
    }
    return QFrame::eventFilter(watched, e);
}

void CIPv4Edit::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) UpdateBackground();
    QFrame::changeEvent(e);
}

void CIPv4Edit::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    if (!HasFocusInside()) return;
    // The focus frame: the whole field is the control that has the focus.
    QPainter dc(this);
    QPen pen(palette().color(QPalette::Highlight), 2);
    dc.setPen(pen);
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(rect().adjusted(1, 1, -1, -1));
}

void CIPv4Edit::UpdateBackground() {
    // The whole field greys with its boxes, not only the digits.
    setBackgroundRole(isEnabled() ? QPalette::Base : QPalette::Window);
}

// An IPv4 address field that behaves like the platform's: four octet boxes of up to
// three digits separated by dots, the cursor moving on after a third digit, a typed dot
// or an arrow key at a box's end, and back on Backspace in an empty box or an arrow key
// at a box's start. The field is one Tab stop (its first box) and draws a focus frame
// while any of its boxes has the focus. A number over 255 is kept as typed and shown in
// red: the page's checks refuse it with a message, nothing clamps it. Its text is the
// four boxes joined by dots ("1..3.4" with a box left empty), empty when all four are.
// Disabled, it greys as any edit field does; read-only, it has the window's colour.
#pragma once
#include <QColor>
#include <QFrame>
#include <QString>

class QLineEdit;

class CIPv4Edit : public QFrame {
    Q_OBJECT
public:
    explicit CIPv4Edit(QWidget* parent = nullptr);

    // Shows a dotted address; a part that is missing or not up to three digits leaves its
    // box empty. The edited mark goes off.
    void SetText(const QString& strAddr);
    // The edited mark: the field differs from what the camera reported (tinted).
    bool IsEdited() const { return m_bEdited; }
    void MarkEdited(bool bEdited = true);
    // Read-only: the boxes take no typing and the field looks it.
    void SetReadOnly(bool bReadOnly);
    // The boxes joined by dots, as typed; empty when every box is.
    QString Text() const;
    bool HasOverRangeOctet() const;
    // Empties all four boxes.
    void ClearAddress();

    QLineEdit* Octet(int i) const { return m_edtOctet[i]; }

signals:
    // The user typed into one of the boxes.
    void Edited();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void OnOctetEdited(int i);
    void UpdateBackground();
    void UpdateOctetCues();
    void MoveTo(int i, int nCursor);
    bool HasFocusInside() const;

    QLineEdit* m_edtOctet[4] = {};
    bool m_bEdited = false;
    bool m_bReadOnly = false;
};

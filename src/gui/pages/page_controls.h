// The Qt rendering of a control table (app/dialog_schema.h): one widget per row, of the
// row's kind, named and placed in dialog units; captions from the string table.
#pragma once
#include <QWidget>
#include <functional>

#include "app/dialog_schema.h"

class CDialogUnits;
class QToolButton;

// Up-down arrows without a buddy: each press reports a delta (+1 up, -1 down) and
// nothing else; the arrow keys step it while it has the focus.
class CUpDownArrows : public QWidget {
public:
    explicit CUpDownArrows(QWidget* parent = nullptr);
    std::function<void(int)> m_onDelta;
    QToolButton* Up() const { return m_btnUp; }
    QToolButton* Down() const { return m_btnDown; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Press(int nDelta);
    QToolButton* m_btnUp;
    QToolButton* m_btnDown;
};

// Creates the widget of row c as a child of parent, in table order (which is the Tab
// order). A drop-down list's height is its own, not the template's (which includes the
// open list).
QWidget* CreateTableControl(QWidget* parent, const CDialogUnits& units, const DlgControl& c);
// Creates every row of the table.
void CreateTableControls(QWidget* parent, const CDialogUnits& units, const DlgTemplate& t);
// The widget of row nId, or null.
QWidget* TableControl(const QWidget* parent, const DlgTemplate& t, int nId);
// Sets the caption of every labelled row (labels, buttons, radio buttons, group boxes)
// from the string table in the language in force.
void SetTableCaptions(const QWidget* parent, const DlgTemplate& t);

// How a text field tells its state by its background: a value the user changed is tinted
// (Apply sends it), a field that cannot be changed has the window's colour behind its
// text, as the platform's read-only fields are drawn. Set on the field, it reaches the
// boxes inside it (an address field's octets) as well.
#pragma once
#include <QColor>
#include <QPalette>
#include <QWidget>

enum class FieldLook { Plain, Edited, ReadOnly };

inline const QColor kEditedTint{255, 248, 200};

// Read-only wins: such a field is never edited.
inline FieldLook LookOf(bool bReadOnly, bool bEdited) {
    return bReadOnly ? FieldLook::ReadOnly : bEdited ? FieldLook::Edited : FieldLook::Plain;
}

inline void ShowFieldLook(QWidget* w, FieldLook look) {
    QPalette pal;
    if (look == FieldLook::Edited) pal.setColor(QPalette::Base, kEditedTint);
    if (look == FieldLook::ReadOnly) pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    w->setPalette(pal);
}

// A single-line edit field that takes only characters of a configured set: a main range,
// up to five single characters and three extra ranges; Backspace always passes. Typed
// characters outside the set are dropped. The standard editing keys work as in any edit
// field (select all, copy, cut, paste, undo, redo); a paste, by key or from the context
// menu, goes in only when every character of it (blanks around it aside) passes and it
// fits the field's length, else nothing changes. A text set by the program goes in as it is.
#pragma once
#include <QLineEdit>
#include <cstdint>

class CLimitEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr uint32_t kUnset = 0xFFFFFFFFu;   // no character reaches it
    static constexpr uint32_t kNoChar = 0xFFFFFFFEu;  // a key press that types nothing

    explicit CLimitEdit(QWidget* parent = nullptr);

    // Whether the typed character ch passes the filter.
    bool Passes(uint32_t ch) const;
    // The character a key press types, or kNoChar for keys that type none (arrows, ...).
    static uint32_t TypedChar(const QKeyEvent& e);
    // Pastes the clipboard's text when it passes whole; false when it was refused.
    bool PasteFiltered();

    // Set directly by the owner, as a dialog sets up its field.
    uint32_t m_chAllowed[5] = {0, 0, 0, 0, 0};
    int m_nAllowed = 0;
    uint32_t m_chMax = kUnset;
    uint32_t m_chMin = kUnset;
    struct Range {
        uint32_t lower = kUnset;
        uint32_t upper = kUnset;
    };
    Range m_range[3];

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
};

/*
 * Filters the characters typed into an edit control through a subclass procedure tied to one heap
 * object per window. Attach creates that object once and records it both as a window property,
 * which FromHandle reads back, and as the subclass reference data. On WM_CHAR the procedure asks
 * Passes and swallows any character it refuses. On WM_NCDESTROY it unhooks the subclass and
 * deletes the object.
 */
#include "win/win_api.h"
#include "win/limit_edit.h"

#include <commctrl.h>

namespace {

constexpr const wchar_t* kProp = L"ZarvonLimitEdit";
constexpr UINT_PTR kSubclassId = 0x4C45;  // "LE"

// Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+Z: the edit does its work on them and types nothing.
bool IsEditingKey(uint32_t ch) { return ch == 1 || ch == 3 || ch == 24 || ch == 26; }

}  // namespace

CLimitEdit* CLimitEdit::Attach(HWND hWnd) {
    if (!hWnd) return nullptr;
    // A second Attach on the same window returns the object already there instead of stacking
    // another subclass.
    if (CLimitEdit* p = FromHandle(hWnd)) return p;
    auto* p = new CLimitEdit;
    ::SetPropW(hWnd, kProp, p);
    ::SetWindowSubclass(hWnd, &CLimitEdit::SubclassProc, kSubclassId, DWORD_PTR(p));
    return p;
}

CLimitEdit* CLimitEdit::FromHandle(HWND hWnd) {
    // The object is a property of its window (the import library lacks the subclass lookup).
    return hWnd ? static_cast<CLimitEdit*>(::GetPropW(hWnd, kProp)) : nullptr;
}

bool CLimitEdit::Passes(uint32_t ch) const {
    if (m_chMin <= ch && ch <= m_chMax) return true;
    // The count is clamped to the array's five slots: an m_nAllowed of 7 checks five entries, and
    // -1 checks none.
    const int n = m_nAllowed < 0 ? 0 : (m_nAllowed > 5 ? 5 : m_nAllowed);
    for (int i = 0; i < n; ++i)
        if (ch == m_chAllowed[i]) return true;
    for (const Range& r : m_range)
        if (r.lower <= ch && ch <= r.upper) return true;
    // Backspace passes whatever the set holds.
    return ch == 8;
}

LRESULT CALLBACK CLimitEdit::SubclassProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR dwRef) {
    auto* self = reinterpret_cast<CLimitEdit*>(dwRef);
    if (msg == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hWnd, &CLimitEdit::SubclassProc, kSubclassId);
        ::RemovePropW(hWnd, kProp);
        delete self;
    } else if (msg == WM_CHAR) {
        const auto ch = uint32_t(wParam);
        if (IsEditingKey(ch)) return ::DefSubclassProc(hWnd, msg, wParam, lParam);
        // Returning 0 without calling DefSubclassProc means the edit never sees the character.
        if (!self->Passes(ch)) return 0;
        const LRESULT r = ::DefSubclassProc(hWnd, msg, wParam, lParam);
        if (ch == 8) ::SetFocus(hWnd);
        ::InvalidateRect(hWnd, nullptr, TRUE);
        return r;
    }
    return ::DefSubclassProc(hWnd, msg, wParam, lParam);
}

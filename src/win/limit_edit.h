// An edit field that drops typed characters outside a set: a main range, up to five single
// characters and three more ranges. Backspace and the edit keys that only copy, cut,
// select or undo always pass; a paste typed with Ctrl+V is dropped like any character
// outside the set.
#pragma once

#include "win/win_api.h"
#include <cstdint>

class CLimitEdit {
public:
    // Attaches the filter to an existing edit; it goes with the window.
    static CLimitEdit* Attach(HWND hWnd);
    static CLimitEdit* FromHandle(HWND hWnd);

    bool Passes(uint32_t ch) const;

    struct Range {
        uint32_t lower = 0xFFFFFFFF, upper = 0xFFFFFFFF;
    };
    uint32_t m_chAllowed[5] = {};
    int m_nAllowed = 0;
    uint32_t m_chMax = 0xFFFFFFFF;
    uint32_t m_chMin = 0xFFFFFFFF;
    Range m_range[3];

private:
    static LRESULT CALLBACK SubclassProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR uId, DWORD_PTR dwRef);
};

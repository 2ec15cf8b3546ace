// The program's push button: it paints itself with GDI (a rounded outline, a white-to-tint
// face, an orange frame under the pointer, a blue frame with a dotted rectangle when it
// has the focus) and tracks the pointer's hover and leave.
#pragma once
#include "win/win_api.h"

#include "app/button_palette.h"

class CXPButton {
public:
    // Makes an existing button owner-drawn and attaches the painter; it goes with the
    // window. Returns null for a null handle.
    static CXPButton* Attach(HWND hWnd);
    static CXPButton* FromHandle(HWND hWnd);

    CXPButton();
    virtual ~CXPButton();
    CXPButton(const CXPButton&) = delete;
    CXPButton& operator=(const CXPButton&) = delete;

    // The owner's WM_DRAWITEM for this button.
    void DrawItem(const DRAWITEMSTRUCT& dis);
    bool Hover() const { return m_bHover != 0; }

protected:
    virtual void DrawFace(HDC hdc, const RECT& rc);
    virtual void DrawFrame(HDC hdc, const RECT& rc);

private:
    static LRESULT CALLBACK SubclassProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR uId, DWORD_PTR dwRef);
    void OnMouseMove();
    void OnMouseHover();
    void OnMouseLeave();

    HWND m_hWnd = nullptr;
    HPEN m_penBorder;
    ButtonFramePens<HPEN> m_hoverPens, m_focusPens;
    int m_bHover = 0;
    int m_bTracking = 0;
    int m_bFocus = 0;
    int m_bActive = 0;
    BYTE m_bLeaveTracked = 0;
};

/*
 * Paints an existing push button: Attach subclasses the window, stores the object as a window
 * property and makes the button owner-drawn, so the owner's WM_DRAWITEM can be handed to DrawItem.
 * The subclass procedure turns pointer moves, hover and leave into the hover flag and repaints.
 * The object deletes itself when its window gets WM_NCDESTROY. Its pens are made once in the
 * constructor and freed in the destructor.
 */
#include "win/win_api.h"
#include "win/xp_button.h"

#include <commctrl.h>

#include <initializer_list>

namespace {

constexpr const wchar_t* kProp = L"ZarvonXPButton";
constexpr UINT_PTR kSubclassId = 0x5850;  // "XP"

HPEN FramePen(const ButtonPen& p) {
    return ::CreatePen(PS_INSIDEFRAME, p.nWidth, RGB(p.colour.r, p.colour.g, p.colour.b));
}

}  // namespace

CXPButton* CXPButton::Attach(HWND hWnd) {
    if (!hWnd) return nullptr;
    // A second Attach on the same window returns the object already there instead of subclassing
    // twice.
    if (CXPButton* p = FromHandle(hWnd)) return p;
    auto* p = new CXPButton;
    p->m_hWnd = hWnd;
    ::SetPropW(hWnd, kProp, p);
    ::SetWindowSubclass(hWnd, &CXPButton::SubclassProc, kSubclassId, DWORD_PTR(p));
    const LONG_PTR style = ::GetWindowLongPtrW(hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(hWnd, GWL_STYLE, (style & ~LONG_PTR(BS_TYPEMASK)) | BS_OWNERDRAW);
    return p;
}

CXPButton* CXPButton::FromHandle(HWND hWnd) {
    // The object is a property of its window (the import library lacks the subclass lookup).
    return hWnd ? static_cast<CXPButton*>(::GetPropW(hWnd, kProp)) : nullptr;
}

CXPButton::CXPButton()
    : m_penBorder(FramePen(kButtonBorder)),
      m_hoverPens(MakeFramePens<HPEN>(kButtonHoverFrame, FramePen)),
      m_focusPens(MakeFramePens<HPEN>(kButtonFocusFrame, FramePen)) {}

CXPButton::~CXPButton() {
    ::DeleteObject(m_penBorder);
    // One border pen plus four pens in each of the two frames: nine pens in all.
    for (const ButtonFramePens<HPEN>& f : {m_hoverPens, m_focusPens})
        for (HPEN p : {f.left, f.right, f.top, f.bottom}) ::DeleteObject(p);
}

LRESULT CALLBACK CXPButton::SubclassProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR dwRef) {
    // dwRef is the object that Attach passed to SetWindowSubclass.
    auto* self = reinterpret_cast<CXPButton*>(dwRef);
    switch (msg) {
        case WM_MOUSEMOVE:
            self->OnMouseMove();
            break;
        case WM_MOUSEHOVER:
            self->OnMouseHover();
            return 0;
        case WM_MOUSELEAVE:
            self->OnMouseLeave();
            return 0;
        // WM_NCDESTROY is the window's last message; the subclass and the property go before the
        // delete, so FromHandle finds nothing afterwards.
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(hWnd, &CXPButton::SubclassProc, kSubclassId);
        ::RemovePropW(hWnd, kProp);
            delete self;
            return ::DefSubclassProc(hWnd, msg, wParam, lParam);
        default:
            break;
    }
    return ::DefSubclassProc(hWnd, msg, wParam, lParam);
}

void CXPButton::OnMouseMove() {
    // On the first move after a leave, hover and leave are both requested with a 1 ms hover time,
    // so WM_MOUSEHOVER sets the hover state almost at once.
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_HOVER | TME_LEAVE, m_hWnd, 1};
        m_bTracking = ::TrackMouseEvent(&tme) ? 1 : 0;
    }
    if (!m_bLeaveTracked) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m_hWnd, 0};
        if (::TrackMouseEvent(&tme)) {
            m_bLeaveTracked = 1;
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        }
    }
}

void CXPButton::OnMouseHover() {
    m_bHover = 1;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Clearing m_bTracking makes the next move request tracking again.
void CXPButton::OnMouseLeave() {
    m_bHover = 0;
    m_bTracking = 0;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// SaveDC and RestoreDC put back whatever the painting changes in the owner's DC. Focus and the
// default-button state both count as active for the face colours. The face and frame sit inside
// the system edge. The caption is centred: in a rect from 0 to 80 a 30-pixel text starts at 40 -
// 15 = 25. A pressed button moves the text one pixel right and down, and a disabled one draws it
// embossed.
void CXPButton::DrawItem(const DRAWITEMSTRUCT& dis) {
    HDC hdc = dis.hDC;
    const int nSaved = ::SaveDC(hdc);
    RECT rc = dis.rcItem;
    wchar_t szCaption[260] = {};
    ::GetWindowTextW(dis.hwndItem, szCaption, 260);

    HGDIOBJ oldPen = ::SelectObject(hdc, m_penBorder);
    ::RoundRect(hdc, rc.left, rc.top, rc.right, rc.bottom, 5, 5);
    ::SelectObject(hdc, oldPen);

    m_bFocus = (dis.itemState & ODS_FOCUS) ? 1 : 0;
    m_bActive = (dis.itemState & (ODS_FOCUS | ODS_SELECTED | ODS_DEFAULT)) ? 1 : 0;
    ::InflateRect(&rc, -::GetSystemMetrics(SM_CXEDGE), -::GetSystemMetrics(SM_CYEDGE));
    DrawFace(hdc, rc);
    if (m_bHover || m_bFocus) DrawFrame(hdc, rc);

    HFONT hFont = reinterpret_cast<HFONT>(::SendMessageW(dis.hwndItem, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = hFont ? ::SelectObject(hdc, hFont) : nullptr;
    SIZE size{};
    const int nLen = int(wcslen(szCaption));
    ::GetTextExtentPoint32W(hdc, szCaption, nLen, &size);
    int x = (rc.left + rc.right) / 2 - size.cx / 2;
    int y = (rc.top + rc.bottom) / 2 - size.cy / 2;
    if (dis.itemState & ODS_SELECTED) ++x, ++y;
    const int nOldMode = ::SetBkMode(hdc, TRANSPARENT);
    if (dis.itemState & ODS_DISABLED)
        ::DrawStateW(hdc, nullptr, nullptr, LPARAM(szCaption), WPARAM(nLen), x, y, size.cx,
                     size.cy, DST_TEXT | DSS_DISABLED);
    else
        ::TextOutW(hdc, x, y, szCaption, nLen);
    ::SetBkMode(hdc, nOldMode);
    if (oldFont) ::SelectObject(hdc, oldFont);
    ::RestoreDC(hdc, nSaved);
}

void CXPButton::DrawFace(HDC hdc, const RECT& rc) {
    const int h = rc.bottom - rc.top;
    // A zero or negative height would leave no rows and would divide by zero below.
    if (h <= 0) return;
    HBRUSH brushes[kButtonFaceSteps];
    for (int i = 0; i < kButtonFaceSteps; ++i) {
        const ButtonRgb c = ButtonFaceColour(i, m_bHover != 0, m_bActive != 0);
        brushes[i] = ::CreateSolidBrush(RGB(c.r, c.g, c.b));
    }
    // Row k takes brush (kButtonFaceSteps - 1) * k / h, so the steps spread evenly from the top
    // row, which always takes step 0.
    for (int k = 0; k < h; ++k) {
        const RECT row{rc.left, rc.top + k, rc.right, rc.top + k + 1};
        ::FillRect(hdc, &row, brushes[(kButtonFaceSteps - 1) * k / h]);
    }
    for (HBRUSH b : brushes) ::DeleteObject(b);
}

void CXPButton::DrawFrame(HDC hdc, const RECT& rc) {
    // Hover wins over focus: the focus pens and the dotted rectangle appear only when the button
    // has the focus and is not under the pointer.
    const bool bFocusPens = m_bFocus && !m_bHover;
    const ButtonFramePens<HPEN>& pens = bFocusPens ? m_focusPens : m_hoverPens;
    POINT old{};
    ::MoveToEx(hdc, 0, 0, &old);
    HGDIOBJ oldPen = ::SelectObject(hdc, pens.left);
    ::MoveToEx(hdc, rc.left, rc.bottom - 1, nullptr);
    ::LineTo(hdc, rc.left, rc.top + 1);
    ::SelectObject(hdc, pens.right);
    ::MoveToEx(hdc, rc.right - 1, rc.bottom - 1, nullptr);
    ::LineTo(hdc, rc.right - 1, rc.top);
    ::SelectObject(hdc, pens.top);
    ::MoveToEx(hdc, rc.left - 1, rc.top, nullptr);
    ::LineTo(hdc, rc.right - 1, rc.top);
    ::SelectObject(hdc, pens.bottom);
    ::MoveToEx(hdc, rc.left, rc.bottom, nullptr);
    ::LineTo(hdc, rc.right - 1, rc.bottom);
    ::SelectObject(hdc, oldPen);
    ::MoveToEx(hdc, old.x, old.y, nullptr);
    if (bFocusPens) ::DrawFocusRect(hdc, &rc);
}

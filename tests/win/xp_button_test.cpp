// The owner-drawn button's looks, painted into a 32-bit bitmap: the face's gradient, the
// orange hover frame, the pressed face, the focus frame and the disabled caption.
#include "win_window_fixture.h"

#include "win/xp_button.h"

namespace {

// A button painted into a top-down 32-bit DIB through WM_PRINTCLIENT.
class CPainted {
public:
    explicit CPainted(HWND hBtn) {
        RECT rc{};
        ::GetClientRect(hBtn, &rc);
        w = rc.right;
        h = rc.bottom;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;  // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        m_hdc = ::CreateCompatibleDC(nullptr);
        m_hbm = ::CreateDIBSection(m_hdc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits),
                                   nullptr, 0);
        m_old = ::SelectObject(m_hdc, m_hbm);
        ::PatBlt(m_hdc, 0, 0, w, h, BLACKNESS);
        ::SendMessageW(hBtn, WM_PRINTCLIENT, WPARAM(m_hdc), PRF_CLIENT);
        ::GdiFlush();
    }
    ~CPainted() {
        ::SelectObject(m_hdc, m_old);
        ::DeleteObject(m_hbm);
        ::DeleteDC(m_hdc);
    }
    COLORREF At(int x, int y) const {
        const uint32_t p = m_bits[size_t(y) * size_t(w) + size_t(x)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels of one colour inside the face.
    int Count(COLORREF c, int edge) const {
        int n = 0;
        for (int y = edge + 2; y < h - edge - 2; ++y)
            for (int x = edge + 3; x < w - edge - 3; ++x) n += At(x, y) == c;
        return n;
    }
    int w = 0, h = 0;

private:
    HDC m_hdc = nullptr;
    HBITMAP m_hbm = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
};

// Brush 63 * k / h of the face, as the button makes it.
COLORREF FaceRow(int k, int h, bool bHover, bool bActive) {
    const int i = 63 * k / h;
    const int rg = 255 - i / (bHover ? 4 : 3);
    const int b = 255 - i / (bActive ? (bHover ? 3 : 4) : 5);
    return RGB(rg, rg, b);
}

}  // namespace

TEST_F(WinWindowTest, OwnerDrawnButtonLooks) {
    HWND btn = ::GetDlgItem(dlg->Hwnd(), 1020);  // Find
    ASSERT_NE(CXPButton::FromHandle(btn), nullptr);
    EXPECT_EQ(::GetWindowLongPtrW(btn, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    const int ex = ::GetSystemMetrics(SM_CXEDGE), ey = ::GetSystemMetrics(SM_CYEDGE);

    // Normal: a black outline, a white top row darkening downwards, a black caption.
    CPainted normal(btn);
    const int fh = normal.h - 2 * ey, mid = normal.w / 2;
    EXPECT_EQ(normal.At(mid, 0), RGB(0, 0, 0));
    EXPECT_EQ(normal.At(ex + 1, ey), RGB(255, 255, 255));
    EXPECT_EQ(normal.At(ex + 1, ey + fh - 1), FaceRow(fh - 1, fh, false, false));
    EXPECT_GT(normal.Count(RGB(0, 0, 0), ex), 0) << "no caption drawn";

    // Hover (the pointer rested on it): the orange frame on the face's edges.
    ::SendMessageW(btn, WM_MOUSEHOVER, 0, 0);
    EXPECT_TRUE(CXPButton::FromHandle(btn)->Hover());
    {
        CPainted hover(btn);
        EXPECT_EQ(hover.At(ex, hover.h / 2), RGB(250, 196, 88));
        EXPECT_EQ(hover.At(hover.w - ex - 1, hover.h / 2), RGB(251, 202, 106));
        EXPECT_EQ(hover.At(mid, ey), RGB(252, 210, 121));
        // The bottom line lies on the row under the face; its 2-pixel pen reaches into
        // the face's last row.
        EXPECT_EQ(hover.At(mid, hover.h - ey - 1), RGB(229, 151, 0));
    }
    ::SendMessageW(btn, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(CXPButton::FromHandle(btn)->Hover());

    // Pressed: the active face (bluer towards the bottom) and no frame.
    ::SendMessageW(btn, BM_SETSTATE, TRUE, 0);
    {
        CPainted pressed(btn);
        EXPECT_EQ(pressed.At(ex + 1, ey + fh - 1), FaceRow(fh - 1, fh, false, true));
        EXPECT_NE(pressed.At(ex, pressed.h / 2), RGB(250, 196, 88));
    }
    ::SendMessageW(btn, BM_SETSTATE, FALSE, 0);

    // Disabled: the caption is embossed, no longer black.
    ::EnableWindow(btn, FALSE);
    {
        CPainted disabled(btn);
        EXPECT_EQ(disabled.Count(RGB(0, 0, 0), ex), 0);
        EXPECT_GT(disabled.Count(::GetSysColor(COLOR_BTNSHADOW), ex), 0);
    }
    ::EnableWindow(btn, TRUE);
}

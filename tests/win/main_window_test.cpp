// The real main window in the test process, driven by the messages its controls send:
// what opens, how cameras fill the virtual list, how a selected row reaches the pages,
// the tabs, typed fields, the language box, Enter and Escape, and closing.
#include "win_window_fixture.h"

#include "app/dlg_page_tables.h"
#include "app/dlg_upgrade_tables.h"
#include "win/manual_upgrade_dlg.h"

namespace {

std::wstring Str(int nId) { return LoadStrId(nId); }

}  // namespace

TEST_F(WinWindowTest, OpensWithAdapterTabsAndPagesFromTheTables) {
    HWND h = dlg->Hwnd();
    EXPECT_NE(WindowText(h).find(L"V1.0.0.9"), std::wstring::npos);
    // The adapter the source gave, and its address in the panel.
    HWND cbo = ::GetDlgItem(h, 1008);
    ASSERT_EQ(::SendMessageW(cbo, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(WindowText(cbo), L"Test adapter");
    EXPECT_EQ(WindowText(::GetDlgItem(h, 1003)), std::wstring(adapters.ip.begin(), adapters.ip.end()));
    // Captions from the string table, class by kind.
    EXPECT_EQ(WindowText(::GetDlgItem(h, 1020)), Str(126));
    EXPECT_EQ(WindowText(::GetDlgItem(h, 1015)), Str(109));
    wchar_t cls[64];
    ::GetClassNameW(dlg->List(), cls, 64);
    EXPECT_STREQ(cls, WC_LISTVIEWW);
    EXPECT_TRUE(::GetWindowLongPtrW(dlg->List(), GWL_STYLE) & LVS_OWNERDATA);
    ::GetClassNameW(dlg->General().Item(kIdGenIP), cls, 64);
    EXPECT_STREQ(cls, WC_IPADDRESSW);
    EXPECT_EQ(::SendMessageW(dlg->Tab(), TCM_GETITEMCOUNT, 0, 0), 3);
    // Nothing selected: the camera commands and Export wait.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, IDOK)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, 1021)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, 1018)));
    EXPECT_TRUE(::IsWindowVisible(dlg->General().Hwnd()));
    EXPECT_FALSE(::IsWindowVisible(dlg->Others().Hwnd()));
    // The pages fit inside the tab control, the status line under the controls.
    RECT tab{}, page{};
    ::GetWindowRect(dlg->Tab(), &tab);
    ::GetWindowRect(dlg->General().Hwnd(), &page);
    EXPECT_TRUE(page.left >= tab.left && page.right <= tab.right && page.top > tab.top &&
                page.bottom <= tab.bottom);
    // Camera names in a font that has every letter of the four languages' names.
    for (HWND h : {dlg->List(), dlg->General().Item(kIdGenName)}) {
        LOGFONTW lf{};
        ASSERT_TRUE(::GetObjectW(HFONT(::SendMessageW(h, WM_GETFONT, 0, 0)), sizeof(lf), &lf));
        EXPECT_STREQ(lf.lfFaceName, CNameFont::kFace);
    }
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(WinWindowTest, FoundCamerasFillTheListAndASelectedRowFillsThePages) {
    Feed({TestCamera(1, "10.77.0.11"), TestCamera(2, "10.77.0.12"), TestCamera(3, "10.77.0.13")});
    ASSERT_TRUE(PumpUntil([&] { return ListCount() == 3; }));
    std::vector<std::wstring> ips;
    for (int r = 0; r < 3; ++r) ips.push_back(Cell(r, 2));
    EXPECT_NE(std::find(ips.begin(), ips.end(), L"10.77.0.12"), ips.end());
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg->Hwnd(), 1018)));
    EXPECT_NE(WindowText(::GetDlgItem(dlg->Hwnd(), 1019)).find(L"3"), std::wstring::npos);

    const int row = int(std::find(ips.begin(), ips.end(), L"10.77.0.12") - ips.begin());
    SelectRow(row);
    ASSERT_TRUE(PumpUntil([&] { return dlg->General().ItemText(kIdGenName) == L"Camera 2"; }));
    EXPECT_EQ(AddressText(dlg->General().Item(kIdGenIP)), L"10.77.0.12");
    EXPECT_EQ(dlg->General().ItemText(kIdGenPort), L"80");
    EXPECT_EQ(dlg->Others().ItemText(kIdOthVersion), L"1.2.2");
    EXPECT_NE(dlg->Others().ItemText(kIdOthMac).find(L"02"), std::wstring::npos);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg->Hwnd(), IDOK)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg->Hwnd(), 1021)));

    // Another row: the pages follow; no row: they clear and the commands wait again.
    SelectRow((row + 1) % 3);
    ASSERT_TRUE(PumpUntil([&] { return dlg->General().ItemText(kIdGenName) != L"Camera 2"; }));
    ListView_SetItemState(dlg->List(), -1, 0, LVIS_SELECTED);
    ASSERT_TRUE(PumpUntil([&] { return dlg->General().ItemText(kIdGenName).empty(); }));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg->Hwnd(), IDOK)));
}

// The list's count follows a burst late on purpose (the control's count change is slow
// under Wine): once the burst is drained every camera is listed and counted, and the
// user's row keeps its highlight and its pages throughout.
TEST_F(WinWindowTest, ABurstIsListedWholeAndTheSelectedRowStays) {
    Feed({TestCamera(1, "10.77.0.11")});
    ASSERT_TRUE(PumpUntil([&] { return ListCount() == 1; }));
    SelectRow(0);
    ASSERT_TRUE(PumpUntil([&] { return dlg->General().ItemText(kIdGenName) == L"Camera 1"; }));

    constexpr int kBurst = 1500;
    std::vector<CameraEntry> burst;
    for (int i = 0; i < kBurst; ++i) {
        CameraEntry e = TestCamera(
            2, "10.77." + std::to_string(1 + i / 250) + "." + std::to_string(2 + i % 250));
        e.params.byMacAddr[3] = uint8_t(1 + i / 256);
        e.params.byMacAddr[4] = uint8_t(i % 256);
        burst.push_back(e);
    }
    Feed(burst);
    ASSERT_TRUE(PumpUntil([&] { return ListCount() == kBurst + 1; }, 20000));
    ASSERT_TRUE(PumpUntil([&] {
        return WindowText(::GetDlgItem(dlg->Hwnd(), 1019)).find(std::to_wstring(kBurst + 1)) !=
               std::wstring::npos;
    }));
    EXPECT_EQ(Cell(kBurst, 2), L"10.77.6.251");
    EXPECT_EQ(int(::SendMessageW(dlg->List(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)), 0);
    EXPECT_EQ(dlg->General().ItemText(kIdGenName), L"Camera 1");
    // The columns fit beside the vertical scroll bar: nothing to scroll sideways.
    const LONG_PTR style = ::GetWindowLongPtrW(dlg->List(), GWL_STYLE);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_FALSE(style & WS_HSCROLL);
}

namespace {

int g_nFieldPaints = 0;
WNDPROC g_fieldProc = nullptr;

LRESULT CALLBACK CountingFieldProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_PAINT) ++g_nFieldPaints;
    return ::CallWindowProcW(g_fieldProc, h, msg, w, l);
}

}  // namespace

// The list's count changes with the window's drawing held off for a moment; the other
// controls' pending paints must survive it (the usual way of holding drawing off drops
// every child's pending paint: the adapter's addresses stayed blank).
TEST_F(WinWindowTest, ACountChangeKeepsTheOtherControlsPendingPaints) {
    HWND field = ::GetDlgItem(dlg->Hwnd(), 1003);
    ASSERT_NE(field, nullptr);
    g_fieldProc = WNDPROC(::SetWindowLongPtrW(field, GWLP_WNDPROC, LONG_PTR(&CountingFieldProc)));
    ::RedrawWindow(dlg->Hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    g_nFieldPaints = 0;
    ::InvalidateRect(field, nullptr, TRUE);
    // The list's count changes before any paint: posted messages come first.
    Feed({TestCamera(1, "10.77.0.11")});
    ASSERT_TRUE(PumpUntil([&] { return ListCount() == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return g_nFieldPaints > 0; }));
    ::SetWindowLongPtrW(field, GWLP_WNDPROC, LONG_PTR(g_fieldProc));
}

TEST_F(WinWindowTest, TabsSwitchPagesAndEditedFieldsReachApply) {
    Feed({TestCamera(4, "10.77.0.14")});
    ASSERT_TRUE(PumpUntil([&] { return ListCount() == 1; }));
    SelectRow(0);
    ASSERT_TRUE(PumpUntil([&] { return dlg->General().ItemText(kIdGenName) == L"Camera 4"; }));

    for (int page : {1, 2, 0}) {
        ::SendMessageW(dlg->Tab(), TCM_SETCURSEL, WPARAM(page), 0);
        NMHDR hdr{dlg->Tab(), 1022, UINT(TCN_SELCHANGE)};
        ::SendMessageW(dlg->Hwnd(), WM_NOTIFY, 1022, LPARAM(&hdr));
        EXPECT_EQ(::IsWindowVisible(dlg->General().Hwnd()) != 0, page == 0);
        EXPECT_EQ(::IsWindowVisible(dlg->Others().Hwnd()) != 0, page == 1);
        EXPECT_EQ(::IsWindowVisible(dlg->Smart().Hwnd()) != 0, page == 2);
    }

    // A new address typed into the IP field marks it edited; Apply asks the login and
    // sends the request to that camera.
    HWND ip = dlg->General().Item(kIdGenIP);
    ::SendMessageW(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 77, 0, 99));
    ::SendMessageW(dlg->General().Hwnd(), WM_COMMAND, MAKEWPARAM(kIdGenIP, EN_CHANGE), LPARAM(ip));
    EXPECT_TRUE(dlg->General().Model().IsEdited(kGenIP));
    EXPECT_FALSE(dlg->General().Model().IsEdited(kGenName));
    Click(dlg->Hwnd(), IDOK);
    // The link is asked about the new address first.
    ASSERT_TRUE(PumpUntil([&] { return !dlg->Presenter().AddressChecking(); }, 10000));
    EXPECT_EQ(prompts.nLogins, 1);
    // The request went out: still waiting, or its outcome already came (this test's
    // camera is not on the link: its send may have failed by the time the pump returns).
    EXPECT_TRUE(dlg->Presenter().Session().RequestWaiting() ||
                dlg->Presenter().Session().SettingsResult() != 0);

    // A refused value: Apply says why in a box and sends nothing more.
    ::SetDlgItemTextW(dlg->General().Hwnd(), kIdGenPort, L"70000");
    const size_t nBoxes = prompts.boxes.size();
    Click(dlg->Hwnd(), IDOK);
    EXPECT_EQ(prompts.boxes.size(), nBoxes + 1);
    EXPECT_EQ(prompts.nLogins, 1);
}

TEST_F(WinWindowTest, PortFieldTakesDigitsAndTheArrowsStepIt) {
    Feed({TestCamera(5, "10.77.0.15")});
    ASSERT_TRUE(PumpUntil([&] { return ListCount() == 1; }));
    SelectRow(0);
    ASSERT_TRUE(PumpUntil([&] { return dlg->General().ItemText(kIdGenPort) == L"80"; }));
    HWND port = dlg->General().Item(kIdGenPort);
    ::SendMessageW(port, EM_SETSEL, 2, 2);
    for (wchar_t ch : {L'a', L'-', L' ', wchar_t(22), L'8'}) ::SendMessageW(port, WM_CHAR, ch, 0);
    EXPECT_EQ(dlg->General().ItemText(kIdGenPort), L"808");
    ::SendMessageW(port, WM_CHAR, 8, 0);  // Backspace
    EXPECT_EQ(dlg->General().ItemText(kIdGenPort), L"80");
    EXPECT_TRUE(dlg->General().Model().IsEdited(kGenPort) == false);

    NMUPDOWN nm{};
    nm.hdr = {dlg->General().Item(kIdGenPortSpin), UINT_PTR(kIdGenPortSpin), UINT(UDN_DELTAPOS)};
    nm.iDelta = 1;
    ::SendMessageW(dlg->General().Hwnd(), WM_NOTIFY, kIdGenPortSpin, LPARAM(&nm));
    EXPECT_EQ(dlg->General().ItemText(kIdGenPort), L"81");
    EXPECT_TRUE(dlg->General().Model().IsEdited(kGenPort));
    nm.iDelta = -1;
    ::SendMessageW(dlg->General().Hwnd(), WM_NOTIFY, kIdGenPortSpin, LPARAM(&nm));
    EXPECT_EQ(dlg->General().ItemText(kIdGenPort), L"80");
}

TEST_F(WinWindowTest, LanguageBoxRetitlesEveryPart) {
    HWND cbo = ::GetDlgItem(dlg->Hwnd(), 1000);
    ASSERT_EQ(::SendMessageW(cbo, CB_GETCOUNT, 0, 0), kLanguageCount);
    ::SendMessageW(cbo, CB_SETCURSEL, 3, 0);
    ::SendMessageW(dlg->Hwnd(), WM_COMMAND, MAKEWPARAM(1000, CBN_SELCHANGE), LPARAM(cbo));
    EXPECT_EQ(GetLanguage(), 3);
    EXPECT_EQ(WindowText(::GetDlgItem(dlg->Hwnd(), 1020)), LoadStrIn(3, 126));
    EXPECT_EQ(dlg->Others().ItemText(kIdOthManualUpgrade), LoadStrIn(3, 148));
    wchar_t sz[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = sz;
    item.cchTextMax = 128;
    ::SendMessageW(dlg->Tab(), TCM_GETITEMW, 1, LPARAM(&item));
    EXPECT_EQ(std::wstring(sz), LoadStrIn(3, 131));
    // The system menu's About entry too.
    wchar_t szMenu[128] = {};
    ::GetMenuStringW(::GetSystemMenu(dlg->Hwnd(), FALSE), CWinMainDlg::IDM_ABOUTBOX, szMenu, 128,
                     MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(szMenu), LoadStrIn(3, 101));
    // The thread's UI language follows too; Wine's SetThreadUILanguage accepts only the
    // language in force, so that part is not checked here.
    EXPECT_NE(LoadStrIn(3, 126), LoadStrIn(0, 126));
}

TEST_F(WinWindowTest, EnterAndEscapeAreDroppedAndCloseEndsTheWindow) {
    for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
        for (HWND target : {dlg->Hwnd(), dlg->List(), dlg->General().Item(kIdGenPort)}) {
            MSG msg{};
            msg.hwnd = target;
            msg.message = WM_KEYDOWN;
            msg.wParam = key;
            EXPECT_TRUE(dlg->PreTranslate(msg));
        }
    }
    MSG tab{};
    tab.hwnd = dlg->List();
    tab.message = WM_KEYDOWN;
    tab.wParam = VK_TAB;
    EXPECT_TRUE(dlg->PreTranslate(tab));  // the dialog keys still work
    EXPECT_TRUE(::IsWindow(dlg->Hwnd()));
    HWND h = dlg->Hwnd();
    Click(h, IDCANCEL);
    EXPECT_FALSE(::IsWindow(h));
}

TEST_F(WinWindowTest, ManualUpgradeRefusesWithoutAFileAndClosesWhenIdle) {
    const CameraEntry cam = TestCamera(6, "10.77.0.16");
    CWinManualUpgradeDlg manual(prompts, cam, L"admin", L"123456");
    ASSERT_NE(manual.CreateModeless(dlg->Hwnd()), nullptr);
    EXPECT_EQ(WindowText(manual.Hwnd()), LoadStrId(161));
    wchar_t cls[64];
    ::GetClassNameW(manual.Item(kIdUploadBar), cls, 64);
    EXPECT_STREQ(cls, PROGRESS_CLASSW);
    // No file: a box says so and nothing starts.
    Click(manual.Hwnd(), IDOK);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0], LoadStrId(168));
    // A file that is not there: the job refuses before anything is sent.
    ::SetDlgItemTextW(manual.Hwnd(), 1061, L"C:\\no\\such\\firmware.bin");
    Click(manual.Hwnd(), IDOK);
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_FALSE(manual.JobRunning());
    EXPECT_TRUE(::IsWindowEnabled(manual.Item(IDOK)));
    // Exit with no job: no question, the dialog ends with Cancel.
    Click(manual.Hwnd(), IDCANCEL);
    EXPECT_EQ(manual.Result(), IDCANCEL);
    EXPECT_EQ(prompts.boxes.size(), 2u);
}

TEST_F(WinWindowTest, FlaggedRowIsTintedAndNamedInTheStatusLine) {
    // One camera in the adapter's subnet, one outside it.
    const std::string inside = adapters.ip.substr(0, adapters.ip.rfind('.')) + ".21";
    Feed({TestCamera(7, inside), TestCamera(8, "192.168.9.9")});
    ASSERT_TRUE(PumpUntil([&] { return ListCount() == 2; }));
    ASSERT_TRUE(PumpUntil([&] {
        const auto& f = dlg->Presenter().Flags();
        return f.size() == 2 && (f[0].bOutsideSubnet || f[1].bOutsideSubnet);
    }));
    const int flagged = dlg->Presenter().Flags()[0].bOutsideSubnet ? 0 : 1;
    EXPECT_EQ(Cell(flagged, 2), L"192.168.9.9");

    // The list painted into a bitmap: the flagged row's name cell in the tint, the other
    // row's in the list's own background.
    HWND list = dlg->List();
    RECT client{};
    ::GetClientRect(list, &client);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = client.right;
    bi.bmiHeader.biHeight = -client.bottom;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    uint32_t* bits = nullptr;
    HDC hdc = ::CreateCompatibleDC(nullptr);
    HBITMAP hbm = ::CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    HGDIOBJ old = ::SelectObject(hdc, hbm);
    ::SendMessageW(list, WM_PRINTCLIENT, WPARAM(hdc), PRF_CLIENT | PRF_ERASEBKGND);
    ::GdiFlush();
    auto at = [&](int row) {
        RECT rc{};
        rc.top = 1;  // the name column
        rc.left = LVIR_BOUNDS;
        ::SendMessageW(list, LVM_GETSUBITEMRECT, WPARAM(row), LPARAM(&rc));
        const uint32_t p = bits[size_t(rc.top + 2) * size_t(client.right) + size_t(rc.right - 3)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    EXPECT_EQ(at(flagged), CWinMainDlg::kFlagTint);
    EXPECT_NE(at(1 - flagged), CWinMainDlg::kFlagTint);
    ::SelectObject(hdc, old);
    ::DeleteObject(hbm);
    ::DeleteDC(hdc);

    // Selected, the flagged camera's reason is the status line.
    SelectRow(flagged);
    ASSERT_TRUE(PumpUntil([&] {
        return !WindowText(::GetDlgItem(dlg->Hwnd(), CWinMainDlg::kIdStatusLine)).empty();
    }));
}

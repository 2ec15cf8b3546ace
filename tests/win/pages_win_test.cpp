// The login dialog run modally and answered from inside its own loop, and the Smart
// Upgrade page's start for a selected camera.
#include "win_window_fixture.h"

#include "app/dlg_page_tables.h"
#include "camlist/camera_list.h"
#include "upgrade/upgrade_status.h"
#include "upgrade/upgrade_types.h"
#include "win/login_dialog.h"

TEST_F(WinWindowTest, LoginFocusesTheFirstEmptyFieldAndHandsBackTrimmedTexts) {
    std::vector<std::wstring> warnings;
    CWinLoginDlg login([&](const std::wstring& w) { warnings.push_back(w); });
    int nFocus = 0;
    login.m_onShown = [&](CWinLoginDlg& d) {
        nFocus = ::GetDlgCtrlID(::GetFocus());
        // An account longer than the camera's field is refused with a reason.
        ::SetDlgItemTextW(d.Hwnd(), kIdLoginAccount, std::wstring(40, L'a').c_str());
        ::SetDlgItemTextW(d.Hwnd(), kIdLoginPassword, L"secret");
        ::SendMessageW(d.Hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        ::SetDlgItemTextW(d.Hwnd(), kIdLoginAccount, L"  operator ");
        ::SetFocus(d.Item(kIdLoginOk));
        ::SendMessageW(d.Hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    std::wstring user, pwd;
    ASSERT_TRUE(login.Run(dlg->Hwnd(), user, pwd));
    EXPECT_EQ(nFocus, kIdLoginPassword);  // "admin" and an empty password
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(user, L"operator");
    EXPECT_EQ(pwd, L"secret");

    // Cancel hands nothing back.
    CWinLoginDlg cancelled(nullptr);
    cancelled.m_onShown = [](CWinLoginDlg& d) {
        ::SendMessageW(d.Hwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    user = L"kept";
    EXPECT_FALSE(cancelled.Run(dlg->Hwnd(), user, pwd));
    EXPECT_EQ(user, L"kept");
}

TEST_F(WinWindowTest, SmartUpgradeWaitsForACameraAndLogsARefusedStart) {
    HWND page = dlg->Smart().Hwnd();
    HWND btn = ::GetDlgItem(page, 1069);
    EXPECT_FALSE(::IsWindowEnabled(btn));
    Feed({TestCamera(9, "10.77.0.19")});
    ASSERT_TRUE(PumpUntil([&] { return ListCount() == 1; }));
    SelectRow(0);
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(btn) != FALSE; }));
    // An account longer than the camera's field: nothing starts, the log says why.
    ::SetDlgItemTextW(page, 1067, std::wstring(100, L'x').c_str());
    Click(page, 1069);
    EXPECT_FALSE(dlg->Smart().IsBusy());
    HWND log = ::GetDlgItem(page, 1073);
    ASSERT_EQ(::SendMessageW(log, LB_GETCOUNT, 0, 0), 1);
    wchar_t line[512] = {};
    ::SendMessageW(log, LB_GETTEXT, 0, LPARAM(line));
    // Time-stamped, naming the field's size.
    EXPECT_EQ(std::wstring(line).rfind(upg::LogTimeStamp().substr(0, 8), 0), 0u) << line;
    EXPECT_NE(std::wstring(line).find(std::to_wstring(sizeof(UpgradeTarget::szAccount) - 1)),
              std::wstring::npos) << line;
    EXPECT_TRUE(::IsWindowEnabled(btn));
}

TEST_F(WinWindowTest, SmartPageShowsTheAccountACameraAcceptedAndGivesTheUsersTextsBack) {
    const CameraEntry known = TestCamera(11, "10.77.0.31");
    Feed({known, TestCamera(12, "10.77.0.32")});
    ASSERT_TRUE(PumpUntil([&] { return ListCount() == 2; }));
    dlg->Presenter().Credentials().Remember(MacText(known.params.byMacAddr), L"op", L"pw");
    HWND page = dlg->Smart().Hwnd();
    auto fields = [&] { return dlg->Smart().ItemText(1067) + L"/" + dlg->Smart().ItemText(1068); };
    // Typed by the user before any camera was chosen.
    ::SetDlgItemTextW(page, 1068, L"mine");
    auto select = [&](const wchar_t* ip) {
        for (int r = 0; r < ListCount(); ++r)
            if (Cell(r, 2) == ip) SelectRow(r);
        return PumpUntil([&] { return AddressText(dlg->General().Item(kIdGenIP)) == ip; });
    };
    ASSERT_TRUE(select(L"10.77.0.31"));
    EXPECT_EQ(fields(), L"op/pw");
    ASSERT_TRUE(select(L"10.77.0.32"));
    EXPECT_EQ(fields(), L"admin/mine");
    // Typed over a shown account: the typed texts stay when the camera changes.
    ASSERT_TRUE(select(L"10.77.0.31"));
    ::SetDlgItemTextW(page, 1067, L"other");
    ASSERT_TRUE(select(L"10.77.0.32"));
    EXPECT_EQ(fields(), L"other/pw");
}

// A device row on the General page: characters typed into the name, the port and an
// address box change nothing, the mode list and the arrows are off, Open stays; the next
// camera of ours takes typing again.
TEST_F(WinWindowTest, GeneralPageTakesNoTypingForADeviceRow) {
    CWinGeneralPage& page = dlg->General();
    const CameraEntry device =
        DeviceEntry({"urn:uuid:d", RowKind::kOnvif, "Gate", "10.77.0.7", 0, "", ""});
    page.ShowCamera(&device);
    auto type = [](HWND h) {
        ::SendMessageW(h, EM_SETSEL, 0, -1);
        ::SendMessageW(h, WM_CHAR, L'9', 0);
    };
    type(page.Item(kIdGenName));
    type(page.Item(kIdGenPort));
    type(::GetWindow(page.Item(kIdGenIP), GW_CHILD));
    EXPECT_EQ(page.ItemText(kIdGenName), L"Gate");
    EXPECT_EQ(page.ItemText(kIdGenPort), L"");
    EXPECT_EQ(AddressText(page.Item(kIdGenIP)), L"10.77.0.7");
    EXPECT_FALSE(page.Model().Edited());
    EXPECT_TRUE(::IsWindowEnabled(page.Item(kIdGenIP)));
    EXPECT_FALSE(::IsWindowEnabled(page.Item(kIdGenNetwork)));
    EXPECT_FALSE(::IsWindowEnabled(page.Item(kIdGenPortSpin)));
    EXPECT_TRUE(::IsWindowEnabled(page.Item(kIdGenOpen)));
    EXPECT_EQ(page.ItemText(kIdGenWebAddr), L"http://10.77.0.7");

    const CameraEntry cam = TestCamera(5, "10.77.0.15");
    page.ShowCamera(&cam);
    type(page.Item(kIdGenName));
    EXPECT_EQ(page.ItemText(kIdGenName), L"9");
    EXPECT_TRUE(page.Model().IsEdited(kGenName));
    EXPECT_TRUE(::IsWindowEnabled(page.Item(kIdGenNetwork)));
}

// What the window tests share: the real main window created in the test process, with
// adapters the test sets and prompts that record what they were asked, driven by the
// messages the controls would send.
#pragma once
#include "win/win_api.h"
#include <winsock2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/app_messages.h"
#include "base/fixed_field.h"
#include "i18n/string_table.h"
#include "win/main_dlg.h"
#include "win_fakes.h"

// Runs the thread's messages until pred holds or ms passed; returns pred().
inline bool PumpUntil(const std::function<bool()>& pred, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return pred();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return true;
}

inline std::wstring WindowText(HWND h) {
    wchar_t sz[512] = {};
    ::GetWindowTextW(h, sz, 512);
    return sz;
}

// A camera of the simulated segment as a search reply carries it.
inline CameraEntry TestCamera(int n, const std::string& ip) {
    CameraEntry e{};
    zv::CopyToField(e.params.szIP, ip);
    zv::CopyToField(e.params.szMask, "255.255.255.0");
    zv::CopyToField(e.params.szGateway, "10.77.0.254");
    zv::CopyToField(e.params.szDns1, "10.77.0.53");
    zv::CopyToField(e.params.szName, "Camera " + std::to_string(n));
    zv::CopyToField(e.params.szVersion, "1.2." + std::to_string(n));
    zv::CopyToField(e.params.szUid, "UID" + std::to_string(n));
    const uint8_t mac[6] = {0x02, 0x5A, 0x56, 0x00, 0x00, uint8_t(n)};
    std::memcpy(e.params.byMacAddr, mac, 6);
    e.params.nHttpPort = 80;
    e.params.bDhcp = 0;
    e.bSeen = 1;
    return e;
}

class WinWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES};
        ::InitCommonControlsEx(&icc);
        // As zarvon.exe does before its window exists.
        WSADATA wsa;
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 0), &wsa), 0);
        m_bSockets = true;
        SetLanguage(0);
        dlg = std::make_unique<CWinMainDlg>(&prompts, Source());
        ASSERT_NE(dlg->Create(false), nullptr);
    }
    void TearDown() override {
        if (dlg && dlg->Hwnd()) ::DestroyWindow(dlg->Hwnd());
        dlg.reset();
        SetLanguage(0);
        if (m_bSockets) ::WSACleanup();
    }
    // Where the window's adapters come from.
    virtual IAdapterSource* Source() { return &adapters; }
    // Cameras arrive as the listener would hand them over; the window lists them.
    void Feed(const std::vector<CameraEntry>& cameras) {
        for (const CameraEntry& c : cameras)
            dlg->Presenter().Session().PostMessage(WM_SEARCH_RESULT, SEARCH_EVENT_FOUND,
                                                   zv::LPARAM(new CameraEntry(c)));
    }
    int ListCount() const { return int(::SendMessageW(dlg->List(), LVM_GETITEMCOUNT, 0, 0)); }
    std::wstring Cell(int row, int col) const {
        wchar_t sz[256] = {};
        LVITEMW item{};
        item.iSubItem = col;
        item.pszText = sz;
        item.cchTextMax = 256;
        ::SendMessageW(dlg->List(), LVM_GETITEMTEXTW, WPARAM(row), LPARAM(&item));
        return sz;
    }
    void Click(HWND hParent, int nId) {
        ::SendMessageW(hParent, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), LPARAM(::GetDlgItem(hParent, nId)));
    }
    void SelectRow(int row) {
        ListView_SetItemState(dlg->List(), row, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    }

    CRecordingPrompts prompts;
    CTestAdapters adapters;
    std::unique_ptr<CWinMainDlg> dlg;
    bool m_bSockets = false;
};

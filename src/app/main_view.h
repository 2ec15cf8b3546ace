// What the main window shows, as the presenter tells it: the adapters and the chosen
// adapter's addresses, the camera list's rows and flags, the count, which commands are
// enabled and the status line. The window draws; every decision is the presenter's.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "camlist/address_check.h"
#include "camlist/camera_list.h"

class IMainView {
public:
    virtual ~IMainView() = default;
    // The window's title and every caption of its own controls, in the language in force.
    virtual void SetCaptions(const std::wstring& strTitle) = 0;
    // The adapter box: its entries and the one shown (-1: none).
    virtual void ShowAdapters(const std::vector<std::wstring>& vecNames, int nSel) = 0;
    // IP, mask, gateway, DNS 1, DNS 2 of the adapter shown.
    virtual void ShowAddresses(const std::array<std::wstring, 5>& texts) = 0;
    virtual void ShowCount(const std::wstring& strText, bool bExportEnabled) = 0;
    // One Key Set and Apply.
    virtual void EnableCameraCommands(bool bEnable) = 0;
    // The camera list changed its rows (in this order; bReload: wholesale, the changes
    // are not listed). The highlight then goes to nHighlight (-1: none) and the list
    // keeps its scroll position. Changes made here are not the user's choice of row.
    virtual void ChangeRows(const std::vector<RowChange>& vecChanges, bool bReload,
                            int nHighlight) = 0;
    // The highlight on nRow (-1: none), scrolled into sight when bScroll.
    virtual void Highlight(int nRow, bool bScroll) = 0;
    // The flags of every row, in row order.
    virtual void ShowFlags(const std::vector<CameraFlags>& vecFlags) = 0;
    // The status line under the window; empty hides the text.
    virtual void ShowStatus(const std::wstring& strText, bool bWarning) = 0;
    // The presenter's Tick is wanted every kTickMs only while a sent change is watched:
    // the window's timer runs then, and an idle window wakes for nothing.
    virtual void RunTicks(bool bRun) = 0;
};

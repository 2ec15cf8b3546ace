// The General page (template 129): the selected camera's name, port, mode and addresses,
// as the page model decides; edited fields carry a tint.
#pragma once
#include "win/win_api.h"
#include <array>

#include "app/general_model.h"
#include "app/ports.h"
#include "win/win_dialog.h"

class CWinGeneralPage : public CWinDialog, public IGeneralView {
public:
    explicit CWinGeneralPage(IPrompts& prompts);
    ~CWinGeneralPage() override;
    HWND Create(HWND hParent);

    void SetCaptions();
    void ShowCamera(const CameraEntry* pEntry);
    void CameraRefreshed(const CameraEntry& entry);
    CGeneralModel& Model() { return m_model; }

    // IGeneralView
    void SetValues(const GeneralValues& v) override;
    GeneralValues Values() const override;
    void SetInfo(const std::wstring& strUid, const std::wstring& strWeb) override;
    void EnablePage(bool bEnable) override;
    void EnableAddressFields(bool bEnable) override;
    void SetReadOnly(bool bReadOnly) override;
    void MarkEdited(GeneralField field, bool bEdited) override;

    // The tint of an edited field.
    static constexpr COLORREF kEditedTint = RGB(255, 246, 200);

protected:
    INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnInit();
    void OnOpen();
    void OnEdited();
    void OnDeltaPort(int nDelta);
    INT_PTR OnColor(HDC hdc, HWND hCtl);
    HWND FieldWindow(GeneralField f) const;

    IPrompts& m_prompts;
    CGeneralModel m_model{*this};
    std::array<bool, kGenFieldCount> m_edited{};
    bool m_bFilling = false;
    HBRUSH m_hTint = nullptr;
    HFONT m_hBold = nullptr;
};

// An address control's text ("" when blank) and the control filled from a text (cleared
// when the text is no address).
std::wstring AddressText(HWND hIp);
void SetAddressText(HWND hIp, const std::wstring& s);

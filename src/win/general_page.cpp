/*
 * Runs the General page as a child dialog that shows and edits one camera's name, port, network
 * mode and five addresses. CGeneralModel decides what is shown and reacts to edits, and the page
 * acts as its IGeneralView: it fills controls in SetValues, reads them back in Values and turns
 * control notifications into OnEdited calls. While SetValues fills the controls, m_bFilling keeps
 * the change notifications this raises from reaching the model. Fields the model marks as edited
 * are painted with a tint brush through the control-colour messages.
 */
#include "win/win_api.h"
#include "win/general_page.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "app/dlg_page_tables.h"
#include "app/login_model.h"
#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "i18n/string_table.h"
#include "win/limit_edit.h"

// A blank control gives an empty text, so an unset address is told apart from 0.0.0.0.
std::wstring AddressText(HWND hIp) {
    if (::SendMessageW(hIp, IPM_ISBLANK, 0, 0)) return L"";
    DWORD a = 0;
    ::SendMessageW(hIp, IPM_GETADDRESS, 0, LPARAM(&a));
    wchar_t sz[20];
    swprintf(sz, 20, L"%u.%u.%u.%u", unsigned(FIRST_IPADDRESS(a)), unsigned(SECOND_IPADDRESS(a)),
             unsigned(THIRD_IPADDRESS(a)), unsigned(FOURTH_IPADDRESS(a)));
    return sz;
}

void SetAddressText(HWND hIp, const std::wstring& s) {
    unsigned b[4] = {};
    wchar_t tail = 0;
    if (swscanf(s.c_str(), L"%u.%u.%u.%u%lc", &b[0], &b[1], &b[2], &b[3], &tail) != 4 ||
        b[0] > 255 || b[1] > 255 || b[2] > 255 || b[3] > 255) {
        ::SendMessageW(hIp, IPM_CLEARADDRESS, 0, 0);
        return;
    }
    ::SendMessageW(hIp, IPM_SETADDRESS, 0, MAKEIPADDRESS(b[0], b[1], b[2], b[3]));
}

CWinGeneralPage::CWinGeneralPage(IPrompts& prompts)
    : CWinDialog(kGeneralPageTemplate, kGeneralPageTemplate.controls), m_prompts(prompts) {}

// The brush and the font are created in OnInit; on a page that was never initialised both are
// still null and nothing is deleted.
CWinGeneralPage::~CWinGeneralPage() {
    if (m_hTint) ::DeleteObject(m_hTint);
    if (m_hBold) ::DeleteObject(m_hBold);
}

HWND CWinGeneralPage::Create(HWND hParent) {
    DlgFrame frame;
    // DS_CONTROL lets the page's controls join the parent dialog's tab and keyboard navigation.
    frame.dwStyle = WS_CHILD | DS_CONTROL | WS_CLIPSIBLINGS;
    frame.bCaption = false;
    return CWinDialog::Create(hParent, frame);
}

void CWinGeneralPage::OnInit() {
    m_hTint = ::CreateSolidBrush(kEditedTint);
    // Digits only, at most five of them.
    CLimitEdit* port = CLimitEdit::Attach(Item(kIdGenPort));
    port->m_chMin = '0';
    port->m_chMax = '9';
    ::SendMessageW(Item(kIdGenPort), EM_SETLIMITTEXT, 5, 0);
    ::SendMessageW(Item(kIdGenPortSpin), UDM_SETRANGE32, 0, 65535);
    ::CheckRadioButton(m_hWnd, kIdGenCustom, kIdGenCustom + 1, kIdGenCustom);
    // The addresses and the UID in a bold face 18 pixels high.
    LOGFONTW lf{};
    ::GetObjectW(HFONT(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)), sizeof(lf), &lf);
    lf.lfHeight = -14;
    lf.lfWeight = FW_SEMIBOLD;
    m_hBold = ::CreateFontIndirectW(&lf);
    for (int i = 0; i < 5; ++i) ::SendMessageW(Item(kIdGenIP + i), WM_SETFONT, WPARAM(m_hBold), 0);
    ::SendMessageW(Item(kIdGenUid), WM_SETFONT, WPARAM(m_hBold), 0);
    for (int i = 0; i < 5; ++i) SetAddressText(Item(kIdGenIP + i), L"0.0.0.0");
    SetCaptions();
    m_model.ShowCamera(nullptr);
}

void CWinGeneralPage::SetCaptions() {
    SetTableCaptions();
    HWND cbo = Item(kIdGenNetwork);
    // The selection is read before CB_RESETCONTENT clears it and is restored once the two
    // localised items are added again; a previous CB_ERR (-1) restores no selection.
    const int nSel = int(::SendMessageW(cbo, CB_GETCURSEL, 0, 0));
    ::SendMessageW(cbo, CB_RESETCONTENT, 0, 0);
    ::SendMessageW(cbo, CB_ADDSTRING, 0, LPARAM(LoadStrId(149).c_str()));
    ::SendMessageW(cbo, CB_ADDSTRING, 0, LPARAM(LoadStrId(150).c_str()));
    ::SendMessageW(cbo, CB_SETCURSEL, WPARAM(nSel), 0);
}

void CWinGeneralPage::ShowCamera(const CameraEntry* pEntry) {
    m_model.ShowRow(pEntry);
}

void CWinGeneralPage::CameraRefreshed(const CameraEntry& entry) {
    const CameraParams* shown = m_model.Shown();
    // A refresh of any camera other than the shown one, matched on its six MAC bytes, is ignored,
    // as is every refresh while no camera is shown.
    if (!shown || std::memcmp(entry.params.byMacAddr, shown->byMacAddr, 6) != 0) return;
    m_model.CameraRefreshed(entry.params);
}

void CWinGeneralPage::SetValues(const GeneralValues& v) {
    // The flag is set around the writes because they raise change notifications that OnEdited
    // would otherwise pass to the model as user edits.
    m_bFilling = true;
    ::SetDlgItemTextW(m_hWnd, kIdGenName, v.strName.c_str());
    ::SetDlgItemTextW(m_hWnd, kIdGenPort, v.strPort.c_str());
    ::SendMessageW(Item(kIdGenNetwork), CB_SETCURSEL,
                   WPARAM(v.nMode == 0 || v.nMode == 1 ? v.nMode : -1), 0);
    for (int i = 0; i < 5; ++i) SetAddressText(Item(kIdGenIP + i), v.strAddr[i]);
    m_bFilling = false;
}

GeneralValues CWinGeneralPage::Values() const {
    GeneralValues v;
    v.strName = ItemText(kIdGenName);
    v.strPort = ItemText(kIdGenPort);
    const int nSel = int(::SendMessageW(Item(kIdGenNetwork), CB_GETCURSEL, 0, 0));
    // No selection (CB_ERR), or any index other than 0 and 1, reads back as mode -1.
    v.nMode = nSel == 0 || nSel == 1 ? nSel : -1;
    for (int i = 0; i < 5; ++i) v.strAddr[i] = AddressText(Item(kIdGenIP + i));
    return v;
}

void CWinGeneralPage::SetInfo(const std::wstring& strUid, const std::wstring& strWeb) {
    ::SetDlgItemTextW(m_hWnd, kIdGenUid, strUid.c_str());
    ::SetDlgItemTextW(m_hWnd, kIdGenWebAddr, strWeb.c_str());
}

void CWinGeneralPage::EnablePage(bool bEnable) {
    // Controls flagged hidden in the table are skipped, so this call never changes their state.
    for (const DlgControl& c : Controls())
        if (!(c.nStyle & kCtlHidden)) ::EnableWindow(Item(c.nId), bEnable);
}

void CWinGeneralPage::EnableAddressFields(bool bEnable) {
    for (int i = 0; i < 5; ++i) ::EnableWindow(Item(kIdGenIP + i), bEnable);
}

void CWinGeneralPage::SetReadOnly(bool bReadOnly) {
    const WPARAM w = bReadOnly ? TRUE : FALSE;
    ::SendMessageW(Item(kIdGenName), EM_SETREADONLY, w, 0);
    ::SendMessageW(Item(kIdGenPort), EM_SETREADONLY, w, 0);
    // An address control is four edits of its own: each one read only.
    for (int i = 0; i < 5; ++i)
        for (HWND h = ::GetWindow(Item(kIdGenIP + i), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
            ::SendMessageW(h, EM_SETREADONLY, w, 0);
    ::EnableWindow(Item(kIdGenNetwork), !bReadOnly);
    ::EnableWindow(Item(kIdGenPortSpin), !bReadOnly);
}

HWND CWinGeneralPage::FieldWindow(GeneralField f) const {
    switch (f) {
        case kGenName:
            return Item(kIdGenName);
        case kGenPort:
            return Item(kIdGenPort);
        case kGenMode:
            return Item(kIdGenNetwork);
        // kGenFieldCount is the number of fields, not a field, and it has no window.
        case kGenFieldCount:
            return nullptr;
        default:
            // The address fields follow kGenIP in order and map to consecutive control ids
            // starting at kIdGenIP.
            return Item(kIdGenIP + (f - kGenIP));
    }
}

void CWinGeneralPage::MarkEdited(GeneralField field, bool bEdited) {
    // Out-of-range fields and unchanged marks return early, so a field is repainted only when its
    // mark flips.
    if (field >= kGenFieldCount || m_edited[size_t(field)] == bEdited) return;
    m_edited[size_t(field)] = bEdited;
    ::RedrawWindow(FieldWindow(field), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

INT_PTR CWinGeneralPage::OnColor(HDC hdc, HWND hCtl) {
    for (int f = 0; f < kGenFieldCount; ++f) {
        if (!m_edited[size_t(f)]) continue;
        HWND hField = FieldWindow(GeneralField(f));
        // An address control's inner edits send the colour message with themselves as hCtl, so the
        // parent check is what catches them.
        if (hCtl == hField || ::GetParent(hCtl) == hField) {
            ::SetBkColor(hdc, kEditedTint);
            // Returning the brush tells the dialog manager to paint the background with it;
            // returning FALSE leaves the default colours.
            return INT_PTR(m_hTint);
        }
    }
    return FALSE;
}

void CWinGeneralPage::OnEdited() {
    if (!m_bFilling) m_model.OnEdited();
}

void CWinGeneralPage::OnDeltaPort(int nDelta) {
    // Only the sign of iDelta is used, so each arrow press moves the port by one whatever the size
    // of the delta.
    const std::wstring s = CGeneralModel::StepPort(ItemText(kIdGenPort), nDelta > 0 ? 1 : -1);
    ::SetDlgItemTextW(m_hWnd, kIdGenPort, s.c_str());
    OnEdited();
}

void CWinGeneralPage::OnOpen() {
    char szUrl[128] = {};
    // The address is trimmed, passed through the OEM code page into a 128-byte field and then
    // turned back into wide text before it goes to OpenUrl.
    zv::CopyToField(szUrl, zv::WideToOem(TrimWide(ItemText(kIdGenWebAddr))));
    m_prompts.OpenUrl(zv::AnsiToWide(zv::FieldText(szUrl)));
}

INT_PTR CWinGeneralPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            OnInit();
            // FALSE stops the dialog manager from giving the default focus to one of the page's
            // controls.
            return FALSE;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX:
            return OnColor(HDC(wParam), HWND(lParam));
        case WM_COMMAND: {
            const int nId = LOWORD(wParam), nCode = HIWORD(wParam);
            if (nId == kIdGenOpen && nCode == BN_CLICKED) OnOpen();
            if ((nId == kIdGenName || nId == kIdGenPort) && nCode == EN_CHANGE) OnEdited();
            // The address controls report their changes here as EN_CHANGE under their own ids.
            if (nId >= kIdGenIP && nId < kIdGenIP + 5 && nCode == EN_CHANGE) OnEdited();
            if (nId == kIdGenNetwork && nCode == CBN_SELCHANGE) OnEdited();
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
            if (hdr->idFrom == UINT_PTR(kIdGenPortSpin) && hdr->code == UDN_DELTAPOS)
                OnDeltaPort(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
            else if (hdr->code == IPN_FIELDCHANGED)
                OnEdited();
            ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

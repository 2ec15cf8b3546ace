/*
 * Builds each dialog's template in memory from its control table and runs it modal or modeless,
 * with one static procedure that finds the object through DWLP_USER. The procedure hands
 * owner-drawn buttons to CXPButton and everything else to the derived OnMessage. Captions come
 * from the string table on request.
 */
#include "win/win_api.h"
#include "win/win_dialog.h"

#include "i18n/string_table.h"
#include "win/xp_button.h"

CWinDialog::~CWinDialog() {
    // A modal window is already gone when RunModal returns, and its m_hWnd is cleared there. For a
    // modeless one, DWLP_USER is cleared first, so messages sent during DestroyWindow find no
    // object and get FALSE.
    if (m_hWnd && !m_bModal) {
        ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        ::DestroyWindow(m_hWnd);
    }
}

HWND CWinDialog::Create(HWND hParent, const DlgFrame& frame) {
    // The template is built fresh on each call and lives only for the call.
    const std::vector<DWORD> bytes = BuildDlgTemplate(m_template, m_controls, frame);
    return ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                                        reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), hParent,
                                        &CWinDialog::Proc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CWinDialog::RunModal(HWND hOwner, const DlgFrame& frame) {
    m_bModal = true;
    const std::vector<DWORD> bytes = BuildDlgTemplate(m_template, m_controls, frame);
    const INT_PTR r = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                                                reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                                hOwner, &CWinDialog::Proc,
                                                reinterpret_cast<LPARAM>(this));
    // The window no longer exists once DialogBoxIndirectParamW returns.
    m_hWnd = nullptr;
    return r;
}

INT_PTR CALLBACK CWinDialog::Proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        auto* self = reinterpret_cast<CWinDialog*>(lParam);
        self->m_hWnd = hWnd;
        self->AttachButtons();
        return self->OnMessage(msg, wParam, lParam);
    }
    auto* self = reinterpret_cast<CWinDialog*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
    if (!self) return FALSE;
    if (msg == WM_DRAWITEM && self->DrawOwnerItem(lParam)) return TRUE;
    const INT_PTR r = self->OnMessage(msg, wParam, lParam);
    // This runs after OnMessage, so the derived class still sees its window during the last
    // message.
    if (msg == WM_NCDESTROY) self->m_hWnd = nullptr;
    return r;
}

std::wstring CWinDialog::ItemText(int nId) const {
    HWND h = Item(nId);
    const int n = h ? ::GetWindowTextLengthW(h) : 0;
    // The buffer has room for the terminator that GetWindowTextW writes; the resize then drops it,
    // and a missing item gives an empty string.
    std::wstring s(size_t(n) + 1, L'\0');
    if (h) ::GetWindowTextW(h, s.data(), n + 1);
    s.resize(size_t(n));
    return s;
}

void CWinDialog::SetTableCaptions() const {
    for (const DlgControl& c : m_controls)
        if (c.nCaption && c.nId) ::SetDlgItemTextW(m_hWnd, c.nId, LoadStrId(c.nCaption).c_str());
}

bool CWinDialog::DrawOwnerItem(LPARAM lParam) const {
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // Anything that is not a button, or a button with no CXPButton attached, returns false and
    // goes on to OnMessage.
    if (dis->CtlType != ODT_BUTTON) return false;
    CXPButton* btn = CXPButton::FromHandle(dis->hwndItem);
    if (!btn) return false;
    btn->DrawItem(*dis);
    return true;
}

void CWinDialog::AttachButtons() const {
    for (const DlgControl& c : m_controls)
        if (c.kind == CtlKind::Button) CXPButton::Attach(Item(c.nId));
}

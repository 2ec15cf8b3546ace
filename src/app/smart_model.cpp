/*
 * Picks the account fields' texts as the page moves between cameras. A camera with a remembered
 * account shows it, and the first such camera saves the fields' texts. A camera without one
 * restores those saved texts.
 */
#include "app/smart_model.h"

#include "camlist/camera_list.h"
#include "camlist/credential_memory.h"

LoginFields CSmartAccountModel::Defaults() { return {L"admin", L"402613"}; }

std::optional<LoginFields> CSmartAccountModel::CameraShown(const CameraEntry* pEntry,
                                                           const LoginFields& shown) {
    LoginFields remembered;
    if (!pEntry || !m_pMemory ||
        !m_pMemory->Recall(MacText(pEntry->params.byMacAddr), remembered.strUser, remembered.strPwd)) {
        if (!m_bPrefilled) return std::nullopt;
        m_bPrefilled = false;
        return m_own;
    }
    // Only the first remembered account saves the fields: later ones replace a shown one.
    if (!m_bPrefilled) m_own = shown;
    m_bPrefilled = true;
    return remembered;
}

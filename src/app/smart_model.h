// The Smart Upgrade page's account fields without a toolkit: a camera that accepted an
// account earlier in the run shows it; moving on to a camera without one gives back what
// the fields held before (the user's own texts, or the defaults). Texts the user typed
// over a shown account are the user's own from then on.
#pragma once
#include <optional>
#include <string>

#include "app/login_model.h"
#include "discovery/camera_types.h"

class CCredentialMemory;

class CSmartAccountModel {
public:
    // What the fields hold when the page opens.
    static LoginFields Defaults();

    // Where the accounts cameras accepted are kept (null: nothing is ever shown).
    void SetMemory(const CCredentialMemory* pMemory) { m_pMemory = pMemory; }
    // The page now shows pEntry (null: no camera) and its fields hold shown. The texts the
    // fields must show instead, or nothing when they stay as they are.
    std::optional<LoginFields> CameraShown(const CameraEntry* pEntry, const LoginFields& shown);
    // The user typed into either field.
    void UserEdited() { m_bPrefilled = false; }
    bool Prefilled() const { return m_bPrefilled; }

private:
    const CCredentialMemory* m_pMemory = nullptr;
    bool m_bPrefilled = false;
    LoginFields m_own;  // the fields' texts before a remembered account replaced them
};

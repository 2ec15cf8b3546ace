/*
 * Stores one account per MAC text in a map guarded by a mutex, so any thread may call Remember,
 * Recall or Forget. Each stored account is zeroed through Wipe before Forget erases it, before
 * Remember overwrites it, and in the destructor.
 */
#include "camlist/credential_memory.h"

CCredentialMemory::~CCredentialMemory() {
    for (auto& [mac, account] : m_map) Wipe(account);
}

// Overwrites the texts before their memory goes back to the heap.
void CCredentialMemory::Wipe(Account& a) {
    for (std::wstring* s : {&a.strUser, &a.strPwd}) {
        // The volatile pointer keeps the zeroing stores from being dropped as dead writes. Only
        // size() characters are cleared.
        volatile wchar_t* p = s->data();
        for (size_t i = 0; i < s->size(); ++i) p[i] = 0;
    }
}

void CCredentialMemory::Remember(const std::wstring& strMac, const std::wstring& strUser,
                                 const std::wstring& strPwd) {
    std::lock_guard<std::mutex> lk(m_mu);
    Account& a = m_map[strMac];
    // A new map entry starts empty, so this wipe matters only when an earlier account is being
    // replaced.
    Wipe(a);
    a.strUser = strUser;
    a.strPwd = strPwd;
}

bool CCredentialMemory::Recall(const std::wstring& strMac, std::wstring& strUser,
                               std::wstring& strPwd) const {
    std::lock_guard<std::mutex> lk(m_mu);
    auto it = m_map.find(strMac);
    if (it == m_map.end()) return false;
    strUser = it->second.strUser;
    strPwd = it->second.strPwd;
    return true;
}

void CCredentialMemory::Forget(const std::wstring& strMac) {
    std::lock_guard<std::mutex> lk(m_mu);
    auto it = m_map.find(strMac);
    if (it == m_map.end()) return;
    Wipe(it->second);
    m_map.erase(it);
}

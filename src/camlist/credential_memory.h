// The accounts cameras accepted during this run, so that the next login dialog or
// upgrade for the same camera starts filled in. Kept in memory only, never written
// anywhere, forgotten when the program ends. Any thread (an upgrade's timer thread
// remembers what the job's camera accepted).
#pragma once
#include <map>
#include <mutex>
#include <string>

class CCredentialMemory {
public:
    ~CCredentialMemory();
    // The camera of that MAC text accepted strUser / strPwd.
    void Remember(const std::wstring& strMac, const std::wstring& strUser,
                  const std::wstring& strPwd);
    // True with the account last accepted by that camera.
    bool Recall(const std::wstring& strMac, std::wstring& strUser, std::wstring& strPwd) const;
    void Forget(const std::wstring& strMac);

private:
    struct Account {
        std::wstring strUser, strPwd;
    };
    static void Wipe(Account& a);
    mutable std::mutex m_mu;
    std::map<std::wstring, Account> m_map;
};

// Watching accepted settings changes in the search passes that follow: each camera (by
// MAC) must show up with the settings it was sent, within the wait.
#pragma once
#include <string>
#include <vector>

#include "camlist/settings_verify.h"
#include "app/search_session.h"

class CChangeWatch {
public:
    explicit CChangeWatch(CSearchSession& session);
    ~CChangeWatch();
    CChangeWatch(const CChangeWatch&) = delete;
    CChangeWatch& operator=(const CChangeWatch&) = delete;

    // Starts watching one accepted change now; returns its index.
    size_t Add(const CameraParams& sent, double dSeconds);
    // Pumps the search until every change was seen or its wait is over, or a stop request.
    void Run();
    const CSettingsVerifier& At(size_t i) const { return m_vecWatch[i]; }

private:
    CSearchSession& m_session;
    std::vector<CSettingsVerifier> m_vecWatch;
    uint64_t m_nEndMs = 0;  // when the last watch's wait is over
};

// "verified: MAC at IP:PORT" or "not verified: MAC not seen with the new settings
// within N s".
std::wstring VerifyLine(const CSettingsVerifier& v, double dSeconds);
// The same as the result word of a batch line: "verified" or "not verified".
const char* VerifyWord(const CSettingsVerifier& v);

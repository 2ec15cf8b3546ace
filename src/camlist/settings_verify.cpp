/*
 * Decides whether a camera seen in a search reply carries the settings that were sent to it, and
 * tracks one such check over time. Start records the sent parameters and the start time and clears
 * earlier results. Each Observe call then compares a reply with them until the first match, which
 * it keeps along with the address and port seen.
 */
#include "camlist/settings_verify.h"

#include <cstring>

#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/camera_list.h"

bool ShowsSentSettings(const CameraParams& sent, const CameraParams& seen) {
    if (std::memcmp(sent.byMacAddr, seen.byMacAddr, sizeof sent.byMacAddr) != 0) return false;
    // The DHCP flags are compared as truth values, so any two non-zero values agree.
    if (zv::FieldText(sent.szName) != zv::FieldText(seen.szName) ||
        sent.nHttpPort != seen.nHttpPort || (sent.bDhcp != 0) != (seen.bDhcp != 0))
        return false;
    // Under DHCP the server chooses the addresses, so they are not compared.
    if (sent.bDhcp) return true;
    return zv::FieldText(sent.szIP) == zv::FieldText(seen.szIP) &&
           zv::FieldText(sent.szMask) == zv::FieldText(seen.szMask) &&
           zv::FieldText(sent.szGateway) == zv::FieldText(seen.szGateway) &&
           zv::FieldText(sent.szDns1) == zv::FieldText(seen.szDns1) &&
           zv::FieldText(sent.szDns2) == zv::FieldText(seen.szDns2);
}

void CSettingsVerifier::Start(const CameraParams& sent, uint64_t nNowMs, uint32_t nWaitMs) {
    m_nWaitMs = nWaitMs;
    m_sent = sent;
    m_nStartMs = nNowMs;
    m_bActive = true;
    m_bVerified = false;
    m_strSeenIP.clear();
    m_nSeenPort = 0;
}

bool CSettingsVerifier::Observe(const CameraEntry& seen) {
    if (!m_bActive || m_bVerified || !ShowsSentSettings(m_sent, seen.params)) return false;
    m_bVerified = true;
    m_strSeenIP = zv::AnsiToWide(zv::FieldText(seen.params.szIP));
    m_nSeenPort = seen.params.nHttpPort;
    return true;
}

std::wstring CSettingsVerifier::MacTextOf() const { return MacText(m_sent.byMacAddr); }

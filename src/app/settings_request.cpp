/*
 * Turns a camera's listed block and the user's edits into the block that a settings or One Key Set
 * request sends. Every check runs before out is written, so a refusal leaves out as it was. After
 * that, out starts as a copy of the camera, and only the edited fields and the account are
 * overwritten. For One Key Set, the address planner picks the camera's address, and the plan is
 * written into a copy in the same way.
 */
#include "app/settings_request.h"

#include <cstring>

#include "app/settings_checks.h"
#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/onekey_plan.h"
#include "i18n/string_table.h"

namespace {

constexpr int kNotAnAddress = 332;
constexpr int kNameTooLong = 370;  // the command line's block holds it

std::wstring Trimmed(const std::wstring& s) {
    const size_t b = s.find_first_not_of(L" \t");
    if (b == std::wstring::npos) return {};
    return s.substr(b, s.find_last_not_of(L" \t") - b + 1);
}

// Text nId with its "%1" replaced by arg.
std::wstring Fill(int nId, const std::wstring& arg) {
    std::wstring s = LoadStrId(nId);
    const size_t at = s.find(L"%1");
    if (at != std::wstring::npos) s.replace(at, 2, arg);
    return s;
}

bool CheckName(const std::wstring& strName, std::wstring& strWhy) {
    // The name is measured in UTF-8 bytes, and one byte of the field is left for the terminator.
    const size_t nMax = sizeof(CameraParams::szName) - 1;
    if (zv::WideToUtf8(strName).size() <= nMax) return true;
    strWhy = Fill(kNameTooLong, std::to_wstring(nMax));
    return false;
}

// Without a mask only the address's form can be checked.
bool CheckAddressForm(const std::wstring& strIP, std::wstring& strWhy) {
    if (ParseIpv4(Trimmed(strIP))) return true;
    strWhy = Fill(kNotAnAddress, Trimmed(strIP));
    return false;
}

// A DNS server may be cleared with an empty text; a gateway of 0.0.0.0 means none.
bool CheckServers(const SettingsEdits& e, std::wstring& strWhy) {
    // Each of gateway, dns1 and dns2 that the user edited is checked; an empty text passes as none
    // in CheckServerAddress.
    for (const std::optional<std::wstring>* v : {&e.gateway, &e.dns1, &e.dns2})
        if (*v && !CheckServerAddress(**v, strWhy)) return false;
    return true;
}

void SetAddress(char (&field)[16], const std::optional<std::wstring>& value) {
    if (value) SetOemField(field, sizeof field, Trimmed(*value));
}

}  // namespace

bool CheckSettingsEdits(const SettingsEdits& e, std::wstring& strWhy) {
    uint16_t nPort = 0;
    // The checks run in this order and stop at the first refusal, whose message is the one strWhy
    // keeps. The IP is checked after the mask: when the mask was edited, the IP is judged as a
    // host address under it.
    if (e.port && !CheckPortText(*e.port, nPort, strWhy)) return false;
    if (e.name && !CheckName(*e.name, strWhy)) return false;
    if (e.mask && !CheckMask(*e.mask, strWhy)) return false;
    if (e.ip && !(e.mask ? CheckHostAddress(*e.ip, *e.mask, strWhy)
                         : CheckAddressForm(*e.ip, strWhy)))
        return false;
    return CheckServers(e, strWhy);
}

bool BuildSettingsRequest(const CameraEntry& cam, const SettingsEdits& e,
                          std::wstring_view strUser, std::wstring_view strPwd, CameraEntry& out,
                          std::wstring& strWhy) {
    if (!CheckSettingsEdits(e, strWhy) || !CheckCredentials(strUser, strPwd, strWhy)) return false;
    const CameraParams& now = cam.params;
    const bool bDhcp = e.dhcp ? *e.dhcp == 1 : now.bDhcp == 1;
    // The address and mask the camera would have; a DHCP camera's own are not used.
    if (!bDhcp && (e.ip || e.mask || e.dhcp)) {
        const std::wstring ip = e.ip ? *e.ip : zv::AnsiToWide(zv::FieldText(now.szIP));
        const std::wstring mask = e.mask ? *e.mask : zv::AnsiToWide(zv::FieldText(now.szMask));
        if (!CheckHostAddress(ip, mask, strWhy)) return false;
    }
    out = cam;
    CameraParams& p = out.params;
    if (e.name) {
        // Zeroing first leaves no bytes of a longer old name after the new one.
        std::memset(p.szName, 0, sizeof p.szName);
        zv::CopyUtf8ToField(p.szName, zv::WideToUtf8(*e.name));
    }
    uint16_t nPort = p.nHttpPort;
    // The port text already passed CheckSettingsEdits, so this call only turns it into the number.
    if (e.port) CheckPortText(*e.port, nPort, strWhy);
    p.nHttpPort = nPort;
    if (e.dhcp) p.bDhcp = *e.dhcp;
    SetAddress(p.szIP, e.ip);
    SetAddress(p.szMask, e.mask);
    SetAddress(p.szGateway, e.gateway);
    SetAddress(p.szDns1, e.dns1);
    SetAddress(p.szDns2, e.dns2);
    SetCredentials(p, strUser, strPwd);
    return true;
}

int PlanOneKeyForCamera(const CameraEntry& cam, const NetCardEntry& card,
                        const std::vector<CameraEntry>& listed, FreeOneKeyPlan& out) {
    std::optional<AddressSpace> space = SpaceOf(card);
    if (!space) return ONEKEY_NO_SUBNET;
    TakeCameraAddresses(*space, listed, &cam);
    return PlanFreeOneKeySet(cam, card, *space, out);
}

bool BuildOneKeyRequest(const CameraEntry& cam, const OneKeyPlan& plan, std::wstring_view strUser,
                        std::wstring_view strPwd, CameraEntry& out, std::wstring& strWhy) {
    if (!CheckCredentials(strUser, strPwd, strWhy)) return false;
    out = cam;
    ApplyOneKeyPlan(out.params, plan);
    SetCredentials(out.params, strUser, strPwd);
    return true;
}

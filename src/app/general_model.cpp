/*
 * Backs the General page. It turns a camera's parameter block into page texts, tracks which fields
 * the user changed, checks those edits and writes only them back. Fill and Clear record
 * m_shownValues, the view's own reading of what was shown, and every IsEdited compares against it.
 * m_shown is the camera as shown, and m_latest is its newest copy from refreshes. Read is the
 * Apply path: CheckEdits validates, WriteEdits copies the edited fields into params, and bStale
 * reports that the camera changed while the user was editing.
 */
#include "app/general_model.h"

#include <algorithm>
#include <cstring>

#include "app/settings_checks.h"
#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/text_util.h"
#include "camlist/web_address.h"
#include "i18n/string_table.h"

namespace {

constexpr int kNameTooLong = 335;  // "%1": the bytes the camera's name field holds
constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;

std::wstring Trimmed(std::wstring_view s) { return std::wstring(TrimBlanks(s)); }

std::wstring AnsiField(const char* pField, size_t nWidth) {
    return zv::AnsiToWide(zv::FieldText(pField, nWidth));
}

// Index 0 to 4 is IP, mask, gateway, primary and secondary DNS. This is the same order as
// GeneralValues::strAddr and kGenIP + i, and both overloads must keep it.
const char* AddressField(const CameraParams& p, int i) {
    const char* const fields[5] = {p.szIP, p.szMask, p.szGateway, p.szDns1, p.szDns2};
    return fields[i];
}

char* AddressField(CameraParams& p, int i) {
    char* const fields[5] = {p.szIP, p.szMask, p.szGateway, p.szDns1, p.szDns2};
    return fields[i];
}

// The mode a camera's byte selects in the list: 0 or 1, else none.
int ModeOf(int8_t bDhcp) { return bDhcp == 0 || bDhcp == 1 ? bDhcp : -1; }

// The limit is counted in UTF-8 bytes after trimming, not in characters, one byte short of the
// field. With a 32-byte field (31 usable), 16 letters of two bytes each take 32 bytes and are
// refused.
bool CheckName(std::wstring_view strName, std::wstring& strWhy) {
    const size_t nMax = sizeof(CameraParams::szName) - 1;
    if (zv::WideToUtf8(Trimmed(strName)).size() <= nMax) return true;
    strWhy = LoadStrId(kNameTooLong);
    const size_t at = strWhy.find(L"%1");
    if (at != std::wstring::npos) strWhy.replace(at, 2, std::to_wstring(nMax));
    return false;
}

// The five addresses as they would go out: the checks look at the whole set, so an edited
// mask is checked against the camera's own address and the other way round.
bool CheckAddresses(const std::wstring (&addr)[5], bool bFixed, std::wstring& strWhy) {
    // A fixed address is checked together with its mask. In DHCP mode the IP is only checked for
    // form, and the mask only when it is not blank.
    if (bFixed && !CheckHostAddress(addr[0], addr[1], strWhy)) return false;
    if (!bFixed && !CheckServerAddress(addr[0], strWhy)) return false;
    if (!bFixed && !Trimmed(addr[1]).empty() && !CheckMask(addr[1], strWhy)) return false;
    // Gateway and both DNS servers are checked the same way in either mode.
    for (int i = 2; i < 5; ++i)
        if (!CheckServerAddress(addr[i], strWhy)) return false;
    return true;
}

// 0 is no port at all: a device whose address named none.
std::wstring PortText(uint16_t nPort) { return nPort ? std::to_wstring(nPort) : std::wstring(); }

}  // namespace

// Address fields are read as 16 bytes each; a mode byte other than 0 or 1 shows as no mode (-1).
GeneralValues CGeneralModel::ValuesOf(const CameraParams& p) {
    GeneralValues v;
    v.strName = zv::Utf8ToWide(zv::FieldText(p.szName));
    v.strPort = PortText(p.nHttpPort);
    v.nMode = ModeOf(p.bDhcp);
    for (int i = 0; i < 5; ++i) v.strAddr[i] = AnsiField(AddressField(p, i), 16);
    return v;
}

std::wstring CGeneralModel::WebAddressOf(const CameraParams& p) {
    return WebAddress(AnsiField(p.szIP, sizeof p.szIP), PortText(p.nHttpPort));
}

// Only steps of one are applied, then the value is clamped: "8080" with +1 gives "8081", "65535"
// with +1 stays "65535", and "0" with delta 0 becomes "1".
std::wstring CGeneralModel::StepPort(std::wstring_view strPort, int nDelta) {
    long long v = ReadDecimal(TrimBlanks(strPort));
    if (nDelta == 1 || nDelta == -1) v += nDelta;
    return std::to_wstring(std::clamp(v, (long long)kMinPort, (long long)kMaxPort));
}

// Unlike ShowCamera, this marks a device row as read only, so its values are shown but never count
// as edited.
void CGeneralModel::ShowRow(const CameraEntry* pEntry) {
    m_bReadOnly = pEntry && IsDeviceRow(*pEntry);
    pEntry ? Fill(pEntry->params) : Clear();
}

void CGeneralModel::ShowCamera(const CameraParams* pParams) {
    m_bReadOnly = false;
    pParams ? Fill(*pParams) : Clear();
}

GeneralValues CGeneralModel::ShownValuesOf(const CameraParams& p) const {
    GeneralValues v = ValuesOf(p);
    if (m_bReadOnly) v.nMode = -1;  // a device has no network mode of ours
    return v;
}

// Placeholder texts fill the disabled page. Since m_shown is reset, IsEdited is false for every
// field and UpdateMarks clears every mark.
void CGeneralModel::Clear() {
    m_shown.reset();
    m_latest.reset();
    GeneralValues none;
    none.strPort = L"0";
    for (std::wstring& a : none.strAddr) a = L"0.0.0.0";
    m_view.SetReadOnly(false);  // before the page goes off: it turns controls back on
    m_view.EnablePage(false);
    m_view.SetValues(none);
    m_view.EnableAddressFields(false);
    m_view.SetInfo({}, {});
    m_shownValues = m_view.Values();
    UpdateMarks();
}

// m_shown and m_latest start equal, so Read reports nothing stale until a refresh arrives during
// an edit.
void CGeneralModel::Fill(const CameraParams& p) {
    m_shown = p;
    m_latest = p;
    m_view.EnablePage(true);
    m_view.SetReadOnly(m_bReadOnly);
    const GeneralValues v = ShownValuesOf(p);
    m_view.SetValues(v);
    // A device's addresses stay readable: read only, not greyed out.
    if (m_bReadOnly || v.nMode >= 0) m_view.EnableAddressFields(m_bReadOnly || v.nMode == 0);
    m_view.SetInfo(AnsiField(p.szUid, sizeof p.szUid), WebAddressOf(p));
    // What the controls show of these values (an empty box, a trimmed text) is the base
    // edits are told from.
    m_shownValues = m_view.Values();
    UpdateMarks();
}

// Refreshes are matched by MAC, so another camera's answer is ignored. Without edits the page
// refills; with edits only m_latest moves on, so the user's text stays and Read can report it as
// stale.
void CGeneralModel::CameraRefreshed(const CameraParams& params) {
    if (!m_shown || std::memcmp(params.byMacAddr, m_shown->byMacAddr, sizeof params.byMacAddr))
        return;
    if (!Edited()) return Fill(params);
    m_latest = params;
}

// Only the addresses change: name, port and mode edits stay, and the planned addresses show as
// edits wherever they differ from m_shownValues.
void CGeneralModel::ShowPlannedAddresses(const OneKeyPlan& plan) {
    if (m_bReadOnly) return;
    GeneralValues v = m_view.Values();
    const std::wstring* planned[5] = {&plan.strIP, &plan.strMask, &plan.strGateway, &plan.strDns1,
                                      &plan.strDns2};
    for (int i = 0; i < 5; ++i) v.strAddr[i] = *planned[i];
    m_view.SetValues(v);
    UpdateMarks();
}

// Restores from m_shownValues rather than m_shown, so the texts match what the view first showed
// and the marks clear.
void CGeneralModel::RestoreAddresses() {
    if (!m_shown) return;
    GeneralValues v = m_view.Values();
    for (int i = 0; i < 5; ++i) v.strAddr[i] = m_shownValues.strAddr[i];
    m_view.SetValues(v);
    UpdateMarks();
}

void CGeneralModel::OnEdited() {
    const int nMode = m_view.Values().nMode;
    if (m_shown && !m_bReadOnly && nMode >= 0) m_view.EnableAddressFields(nMode == 0);
    UpdateMarks();
}

// Any field past name, port and mode is taken as an address at offset field - kGenIP.
bool CGeneralModel::IsEdited(GeneralField field) const {
    if (!m_shown || m_bReadOnly) return false;
    const GeneralValues v = m_view.Values();
    switch (field) {
        case kGenName:
            return v.strName != m_shownValues.strName;
        case kGenPort:
            return v.strPort != m_shownValues.strPort;
        case kGenMode:
            return v.nMode != m_shownValues.nMode;
        case kGenFieldCount:
            return false;
        default:
            return v.strAddr[field - kGenIP] != m_shownValues.strAddr[field - kGenIP];
    }
}

bool CGeneralModel::Edited() const {
    for (int f = 0; f < kGenFieldCount; ++f)
        if (IsEdited(GeneralField(f))) return true;
    return false;
}

void CGeneralModel::UpdateMarks() {
    for (int f = 0; f < kGenFieldCount; ++f)
        m_view.MarkEdited(GeneralField(f), IsEdited(GeneralField(f)));
}

// Addresses the user left alone come from base, the params Read was given. Editing only the mask
// of a fixed camera therefore checks it against the camera's own IP. A mode of -1 counts as fixed,
// since only 1 is DHCP.
bool CGeneralModel::CheckEdits(const GeneralValues& v, const CameraParams& base,
                               std::wstring& strWhy) const {
    if (IsEdited(kGenName) && !CheckName(v.strName, strWhy)) return false;
    uint16_t nPort = 0;
    // The parsed port is not kept; WriteEdits parses the text again.
    if (IsEdited(kGenPort) && !CheckPortText(v.strPort, nPort, strWhy)) return false;
    bool bAddresses = IsEdited(kGenMode);
    std::wstring addr[5];
    for (int i = 0; i < 5; ++i) {
        const bool bEdited = IsEdited(GeneralField(kGenIP + i));
        bAddresses = bAddresses || bEdited;
        addr[i] = bEdited ? v.strAddr[i] : AnsiField(AddressField(base, i), 16);
    }
    // Addresses nobody touched go back as the camera sent them, whatever they are.
    if (!bAddresses) return true;
    const int nMode = IsEdited(kGenMode) ? v.nMode : ModeOf(base.bDhcp);
    return CheckAddresses(addr, nMode != 1, strWhy);
}

// Called from Read only after CheckEdits passed. A port that still fails to parse, or a mode of
// -1, is left out rather than written.
void CGeneralModel::WriteEdits(CameraParams& params) const {
    if (!m_shown) return;
    const GeneralValues v = m_view.Values();
    if (IsEdited(kGenName)) zv::CopyUtf8ToField(params.szName, zv::WideToUtf8(Trimmed(v.strName)));
    uint16_t nPort = 0;
    std::wstring strIgnored;
    if (IsEdited(kGenPort) && CheckPortText(v.strPort, nPort, strIgnored)) params.nHttpPort = nPort;
    if (IsEdited(kGenMode) && v.nMode >= 0) params.bDhcp = int8_t(v.nMode);
    for (int i = 0; i < 5; ++i)
        if (IsEdited(GeneralField(kGenIP + i)))
            SetOemField(AddressField(params, i), 16, Trimmed(v.strAddr[i]));
}

// With no camera shown there is nothing to write and Read succeeds.
bool CGeneralModel::Read(CameraParams& params, std::wstring& strWhy, bool& bStale) const {
    bStale = false;
    if (!m_shown) return true;
    if (!CheckEdits(m_view.Values(), params, strWhy)) return false;
    WriteEdits(params);
    // Compared as page values, so only changes the page would show count: editing the name while a
    // refresh changes the IP gives bStale true.
    bStale = Edited() && ShownValuesOf(*m_latest) != ShownValuesOf(*m_shown);
    return true;
}

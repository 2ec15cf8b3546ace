/*
 * Checks the texts of a settings page one by one, each returning false with a filled-in refusal
 * text from the string table. Addresses are turned into 32-bit values by ParseIpv4, and the mask
 * and unicast tests work on those bits. The host-address check reuses the mask check before it
 * splits the address into network and host bits.
 */
#include "app/settings_checks.h"

#include <optional>

#include "base/text_conv.h"
#include "camlist/address_check.h"
#include "discovery/camera_types.h"
#include "i18n/string_table.h"

namespace {

// String ids of the refusals (the page block).
constexpr int kPortRefused = 330;
constexpr int kAccountTooLong = 331;
constexpr int kNotAnAddress = 332;
constexpr int kNotAHostAddress = 333;
constexpr int kBadMask = 334;

std::wstring Trimmed(std::wstring_view s) {
    const size_t b = s.find_first_not_of(L" \t");
    if (b == std::wstring_view::npos) return {};
    const size_t e = s.find_last_not_of(L" \t");
    return std::wstring(s.substr(b, e - b + 1));
}

// "%1", "%2" of a text replaced by the arguments.
std::wstring Fill(int nId, std::wstring_view a1, std::wstring_view a2 = {}) {
    std::wstring s = LoadStrId(nId);
    const std::wstring_view args[2] = {a1, a2};
    for (int i = 0; i < 2; ++i) {
        const std::wstring mark = L"%" + std::to_wstring(i + 1);
        // Searching resumes after the inserted text, so an argument that itself holds the mark is
        // not replaced again.
        for (size_t at = s.find(mark); at != std::wstring::npos; at = s.find(mark, at + args[i].size()))
            s.replace(at, mark.size(), args[i]);
    }
    return s;
}

bool UsableMask(uint32_t mask) {
    const uint32_t inv = ~mask;
    return mask != 0 && (inv & (inv + 1)) == 0 && inv >= 3;
}

bool IsUnicast(uint32_t a) {
    // First octet 0, 127 and 224 or above are refused.
    const uint32_t first = a >> 24;
    return first != 0 && first != 127 && first < 224;
}

}  // namespace

bool CheckPortText(std::wstring_view text, uint16_t& nPort, std::wstring& strWhy) {
    const std::wstring t = Trimmed(text);
    // Five digits at most: "000080" is no port a user means.
    const std::optional<uint32_t> v = t.size() <= 5 ? zv::ReadDecimal<uint32_t>(t) : std::nullopt;
    // 0 and 70000 fail the range test, and a text ReadDecimal does not accept leaves v empty.
    if (!v || *v < 1 || *v > 65535) {
        strWhy = Fill(kPortRefused, t);
        return false;
    }
    nPort = uint16_t(*v);
    return true;
}

bool CheckCredentials(std::wstring_view strUser, std::wstring_view strPwd, std::wstring& strWhy) {
    const size_t nMax = sizeof(CameraParams::szUser) - 1;
    static_assert(sizeof(CameraParams::szUser) == sizeof(CameraParams::szPwd));
    if (zv::WideToOem(std::wstring(strUser)).size() <= nMax &&
        zv::WideToOem(std::wstring(strPwd)).size() <= nMax)
        return true;
    strWhy = Fill(kAccountTooLong, std::to_wstring(nMax));
    return false;
}

bool CheckMask(std::wstring_view strMask, std::wstring& strWhy) {
    const std::optional<uint32_t> m = ParseIpv4(Trimmed(strMask));
    if (m && UsableMask(*m)) return true;
    strWhy = Fill(kBadMask, Trimmed(strMask));
    return false;
}

bool CheckHostAddress(std::wstring_view strIP, std::wstring_view strMask, std::wstring& strWhy) {
    const std::wstring ip = Trimmed(strIP);
    const std::optional<uint32_t> a = ParseIpv4(ip);
    if (!a) {
        strWhy = Fill(kNotAnAddress, ip);
        return false;
    }
    if (!CheckMask(strMask, strWhy)) return false;
    // CheckMask has just parsed this text, so the optional holds a value.
    const uint32_t m = *ParseIpv4(Trimmed(strMask));
    const bool bNetwork = (*a & ~m) == 0, bBroadcast = (*a & ~m) == ~m;
    if (!IsUnicast(*a) || bNetwork || bBroadcast) {
        strWhy = Fill(kNotAHostAddress, ip, Trimmed(strMask));
        return false;
    }
    return true;
}

bool CheckServerAddress(std::wstring_view strIP, std::wstring& strWhy) {
    const std::wstring ip = Trimmed(strIP);
    if (ip.empty() || ip == L"0.0.0.0") return true;
    const std::optional<uint32_t> a = ParseIpv4(ip);
    if (a && IsUnicast(*a)) return true;
    strWhy = Fill(kNotAnAddress, ip);
    return false;
}

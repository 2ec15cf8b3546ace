// What a settings request may carry: typed values are refused with a reason, never
// clamped, cut or wrapped.
#include "app/settings_checks.h"

#include <gtest/gtest.h>

#include "i18n/string_table.h"

namespace {

// A case with -1 must be refused. Surrounding spaces are accepted, but leading zeros, 0, values
// above 65535, signs, letters and an overflowing number are refused.
TEST(SettingsChecks, PortIsANumberFrom1To65535) {
    SetLanguage(0);
    struct Case {
        const wchar_t* text;
        int nExpected;  // -1 refused
    } cases[] = {{L"80", 80},       {L" 8080 ", 8080}, {L"1", 1},      {L"65535", 65535},
                 {L"", -1},         {L"0", -1},        {L"65536", -1}, {L"81810", -1},
                 {L"-1", -1},       {L"8o", -1},       {L"000080", -1}, {L"99999999999", -1}};
    for (const Case& c : cases) {
        // Seven matches no accepted case, so a success that never writes the port fails the
        // comparison.
        uint16_t port = 7;
        std::wstring why;
        const bool ok = CheckPortText(c.text, port, why);
        // A refusal's reason must name the upper bound 65535.
        EXPECT_EQ(ok, c.nExpected >= 0) << c.text;
        if (ok) EXPECT_EQ(port, c.nExpected) << c.text;
        else EXPECT_NE(why.find(L"65535"), std::wstring::npos) << c.text;
    }
}

TEST(SettingsChecks, HostAddressMustBeUsableInItsOwnSubnet) {
    SetLanguage(0);
    struct Case {
        const wchar_t *ip, *mask;
        bool bOk;
    } cases[] = {
        {L"192.168.1.10", L"255.255.255.0", true},  {L"10.0.0.1", L"255.0.0.0", true},
        {L"192.168.1.255", L"255.255.255.0", false},  // broadcast
        {L"192.168.1.0", L"255.255.255.0", false},    // network
        {L"192.168.1.127", L"255.255.255.128", false},
        {L"192.168.1.127", L"255.255.255.0", true},   {L"0.1.2.3", L"255.0.0.0", false},
        {L"127.0.0.5", L"255.0.0.0", false},          {L"224.0.0.1", L"255.255.255.0", false},
        {L"250.1.1.1", L"255.255.255.0", false},      {L"192.168.1.300", L"255.255.255.0", false},
        {L"192.168.1", L"255.255.255.0", false},      {L"192.168.1.10", L"255.0.255.0", false},
        {L"192.168.1.10", L"255.255.255.255", false},
    };
    for (const Case& c : cases) {
        std::wstring why;
        EXPECT_EQ(CheckHostAddress(c.ip, c.mask, why), c.bOk) << c.ip << " " << c.mask;
        // The reason is empty exactly when the address is accepted.
        EXPECT_EQ(why.empty(), c.bOk) << c.ip;
    }
}

// 31 characters is the longest user or password accepted, and the reason for a 32-character user
// names that limit.
TEST(SettingsChecks, CredentialsMustFitTheCameraFields) {
    SetLanguage(0);
    std::wstring why;
    EXPECT_TRUE(CheckCredentials(std::wstring(31, L'a'), std::wstring(31, L'b'), why));
    EXPECT_FALSE(CheckCredentials(std::wstring(32, L'a'), L"x", why));
    EXPECT_NE(why.find(L"31"), std::wstring::npos);
    EXPECT_FALSE(CheckCredentials(L"admin", std::wstring(40, L'p'), why));
}

TEST(SettingsChecks, RefusalsAreTranslated) {
    // The refusal is checked in every language against that language's string 330, with %1
    // replaced by the typed "0", and it must still contain 65535.
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        SetLanguage(lang);
        uint16_t port = 0;
        std::wstring why;
        ASSERT_FALSE(CheckPortText(L"0", port, why));
        EXPECT_NE(why.find(L"65535"), std::wstring::npos) << lang;
        EXPECT_EQ(why, LoadStrIn(lang, 330).replace(LoadStrIn(lang, 330).find(L"%1"), 2, L"0"));
    }
    // Puts back language 0, which the other tests here set before their checks.
    SetLanguage(0);
}

}  // namespace

/*
 * Supplies the login prompt's opening fields, its focus on the first blank field, and OK's
 * trimmed, checked credentials; TrimWide serves the last two.
 */
#include "app/login_model.h"

#include <cwctype>

#include "app/settings_checks.h"

std::wstring TrimWide(std::wstring_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(static_cast<wint_t>(s[b]))) ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1]))) --e;
    return std::wstring(s.substr(b, e - b));
}

LoginFields LoginOpening(std::wstring_view strRememberedUser, std::wstring_view strRememberedPwd) {
    // An empty remembered account also drops the remembered password, giving "admin" with an empty
    // one.
    if (strRememberedUser.empty()) return {L"admin", {}};
    return {std::wstring(strRememberedUser), std::wstring(strRememberedPwd)};
}

LoginFocus LoginFirstEmpty(const LoginFields& fields) {
    if (TrimWide(fields.strUser).empty()) return LoginFocus::Account;
    if (TrimWide(fields.strPwd).empty()) return LoginFocus::Password;
    return LoginFocus::Ok;
}

bool LoginAccept(const LoginFields& typed, LoginFields& out, std::wstring& strWhy) {
    // Trimming comes before the check, so "  admin " is measured as "admin"; out stays unchanged
    // when refused.
    LoginFields t{TrimWide(typed.strUser), TrimWide(typed.strPwd)};
    if (!CheckCredentials(t.strUser, t.strPwd, strWhy)) return false;
    out = std::move(t);
    return true;
}

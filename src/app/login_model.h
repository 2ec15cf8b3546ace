// The login prompt without a toolkit: what its two fields start with, where the focus
// goes (the first empty field, so Enter never sends an empty password by accident), and
// what OK hands back.
#pragma once
#include <string>
#include <string_view>

enum class LoginFocus { Account, Password, Ok };

struct LoginFields {
    std::wstring strUser;
    std::wstring strPwd;
};

// The fields at opening: an account the camera accepted earlier in the run, else "admin"
// with an empty password.
LoginFields LoginOpening(std::wstring_view strRememberedUser, std::wstring_view strRememberedPwd);
// The first empty field (blanks count as empty); OK once both hold something.
LoginFocus LoginFirstEmpty(const LoginFields& fields);
// What OK hands back: both texts without white space at either end. False with strWhy
// when either does not fit the camera's field; nothing is cut.
bool LoginAccept(const LoginFields& typed, LoginFields& out, std::wstring& strWhy);
// s without leading and trailing white space, as the C library's wide-character test
// (iswspace) defines it.
std::wstring TrimWide(std::wstring_view s);

// The login prompt's rules: the fields it opens with, where the focus starts (never on OK
// while a field is empty) and what OK hands back.
#include "app/login_model.h"

#include <gtest/gtest.h>

#include "i18n/string_table.h"

namespace {

// LoginOpening with both arguments empty yields the account "admin" and an empty password, so the
// focus lands on Password. Fields holding only spaces or tabs count as empty. The account is
// checked before the password, so {"", "x"} stops at Account. The focus is Ok only when both
// fields hold text.
TEST(LoginModel, FocusStartsOnTheFirstEmptyField) {
    struct Case {
        LoginFields fields;
        LoginFocus want;
    };
    const Case cases[] = {{LoginOpening(L"", L""), LoginFocus::Password},
                          {LoginOpening(L"cam-op", L"pa55"), LoginFocus::Ok},
                          {{L"", L"x"}, LoginFocus::Account},
                          {{L"  ", L""}, LoginFocus::Account},
                          {{L"admin", L" \t"}, LoginFocus::Password}};
    for (const Case& c : cases)
        EXPECT_EQ(c.want, LoginFirstEmpty(c.fields))
            << std::string(c.fields.strUser.begin(), c.fields.strUser.end());
    EXPECT_EQ(LoginOpening(L"", L"").strUser, L"admin");
    EXPECT_EQ(LoginOpening(L"", L"").strPwd, L"");
}

TEST(LoginModel, OkTrimsAndRefusesWhatDoesNotFit) {
    // The language is fixed so the refusal text searched for "31" comes from a known table.
    SetLanguage(0);
    LoginFields out{L"keep", L"keep"};
    std::wstring why;
    ASSERT_TRUE(LoginAccept({L" \tadmin \n", L"  "}, out, why));
    EXPECT_EQ(out.strUser, L"admin");
    EXPECT_EQ(out.strPwd, L"");
    // A 32-character password is refused. The reason names 31 as the limit, and out keeps what the
    // earlier accept wrote.
    EXPECT_FALSE(LoginAccept({L"admin", std::wstring(32, L'p')}, out, why));
    EXPECT_NE(why.find(L"31"), std::wstring::npos);
    EXPECT_EQ(out.strUser, L"admin") << "nothing handed back on refusal";
    // Blanks are trimmed before the length check, so 31 characters padded by spaces still fit.
    EXPECT_TRUE(LoginAccept({L"admin", L" " + std::wstring(31, L'p') + L" "}, out, why))
        << "blanks around the text do not count";
}

}  // namespace

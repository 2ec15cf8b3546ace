// The Smart Upgrade page's account fields as the user moves between cameras: a
// remembered account is shown, the user's own texts come back, typing makes texts the
// user's own.
#include <gtest/gtest.h>

#include <cstring>

#include "app/smart_model.h"
#include "camlist/camera_list.h"
#include "camlist/credential_memory.h"

namespace {

CameraEntry Camera(uint8_t n) {
    CameraEntry e{};
    const uint8_t mac[6] = {0x02, 0x5A, 0x56, 0x00, 0x00, n};
    std::memcpy(e.params.byMacAddr, mac, 6);
    return e;
}

// The page's fields as a front end keeps them: whatever the model says they show.
struct Page {
    CSmartAccountModel model;
    LoginFields fields = CSmartAccountModel::Defaults();
    void Show(const CameraEntry* p) {
        if (auto f = model.CameraShown(p, fields)) fields = *f;
    }
    void Type(const std::wstring& user, const std::wstring& pwd) {
        fields = {user, pwd};
        model.UserEdited();
    }
};

TEST(SmartAccountModel, RemembersPerCameraAndGivesBackTheUsersOwnTexts) {
    CCredentialMemory memory;
    memory.Remember(MacText(Camera(1).params.byMacAddr), L"op1", L"pw1");
    memory.Remember(MacText(Camera(2).params.byMacAddr), L"op2", L"pw2");
    const CameraEntry one = Camera(1), two = Camera(2), other = Camera(9);

    Page page;
    page.model.SetMemory(&memory);
    page.Type(L"mine", L"secret");
    page.Show(&one);
    EXPECT_EQ(page.fields.strUser, L"op1");
    EXPECT_EQ(page.fields.strPwd, L"pw1");
    // From one remembered account to the next: the user's texts are still the ones kept.
    page.Show(&two);
    EXPECT_EQ(page.fields.strUser, L"op2");
    page.Show(&other);
    EXPECT_EQ(page.fields.strUser, L"mine");
    EXPECT_EQ(page.fields.strPwd, L"secret");
    EXPECT_FALSE(page.model.Prefilled());
    // No camera at all gives them back too.
    page.Show(&one);
    page.Show(nullptr);
    EXPECT_EQ(page.fields.strUser, L"mine");
}

TEST(SmartAccountModel, TextsTypedOverARememberedAccountStay) {
    CCredentialMemory memory;
    memory.Remember(MacText(Camera(1).params.byMacAddr), L"op1", L"pw1");
    const CameraEntry one = Camera(1), other = Camera(9);
    Page page;
    page.model.SetMemory(&memory);
    page.Show(&one);
    page.Type(L"op1", L"changed");
    page.Show(&other);
    EXPECT_EQ(page.fields.strPwd, L"changed");
    // Shown again, the remembered account replaces them; leaving gives the typed ones back.
    page.Show(&one);
    EXPECT_EQ(page.fields.strPwd, L"pw1");
    page.Show(&other);
    EXPECT_EQ(page.fields.strPwd, L"changed");
}

TEST(SmartAccountModel, WithoutMemoryTheFieldsNeverChange) {
    const CameraEntry one = Camera(1);
    Page page;
    page.Show(&one);
    EXPECT_EQ(page.fields.strUser, CSmartAccountModel::Defaults().strUser);
    EXPECT_EQ(page.fields.strPwd, CSmartAccountModel::Defaults().strPwd);
    EXPECT_FALSE(page.model.Prefilled());
}

}  // namespace

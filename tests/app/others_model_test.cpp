// The Others page's model: its three facts, and a camera that reports again after an
// upgrade shows its new version.
#include "app/others_model.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The fake view keeps only the values from the model's most recent push, so each expectation reads
// what the page would show after the last call.
class CFakeOthersView : public IOthersView {
public:
    void SetValues(const OthersValues& v) override { m_values = v; }
    OthersValues m_values;
};

CameraEntry SampleCamera() {
    CameraEntry e{};
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::memcpy(e.params.byMacAddr, mac, 6);
    // Both texts fill their 32-byte fields with no terminating zero.
    std::memcpy(e.params.szVersion, "48.3.16.25-abcdefghijklmnopqrstu", 32);
    std::memcpy(e.extra.szDdnsPwd, "ddns-password-0123456789abcdefgh", 32);
    return e;
}

TEST(OthersModel, ShowsTheCameraFollowsItsNewVersionAndClears) {
    CFakeOthersView view;
    COthersModel model(view);
    CameraEntry e = SampleCamera();
    model.ShowCamera(&e);
    // The expected version and DDNS texts are exactly 32 characters. The model must take the whole
    // field without a terminating zero and stop at its end, not read into the next field.
    EXPECT_EQ(view.m_values,
              (OthersValues{true, L"48.3.16.25-abcdefghijklmnopqrstu", L"00:1A:2B:3C:4D:5E",
                            L"ddns-password-0123456789abcdefgh"}));
    CameraEntry upgraded = e;
    // Zeroing the whole field first leaves the shorter version with zeros after it, so the copy
    // differs from e only in the version text.
    std::memset(upgraded.params.szVersion, 0, sizeof upgraded.params.szVersion);
    std::strcpy(upgraded.params.szVersion, "48.3.17.2");
    // A refresh with the shown camera's MAC must update both the view and Shown(), so a later
    // upgrade starts from the refreshed block, not the one given to ShowCamera.
    model.CameraRefreshed(upgraded);
    EXPECT_EQ(view.m_values.strVersion, L"48.3.17.2");
    ASSERT_NE(model.Shown(), nullptr);
    EXPECT_EQ(std::string(model.Shown()->params.szVersion), "48.3.17.2")
        << "a manual upgrade starts from the newest values";

    CameraEntry other = upgraded;
    // A different first MAC byte makes this another camera, so its refresh must leave the view as
    // it was.
    other.params.byMacAddr[0] = 0x02;
    std::strcpy(other.params.szVersion, "1.0");
    model.CameraRefreshed(other);
    EXPECT_EQ(view.m_values.strVersion, L"48.3.17.2") << "another camera changes nothing";

    // Passing null clears the view to default values, and a later refresh of the former camera
    // must not bring it back.
    model.ShowCamera(nullptr);
    EXPECT_EQ(view.m_values, OthersValues{});
    EXPECT_EQ(model.Shown(), nullptr);
    model.CameraRefreshed(upgraded);
    EXPECT_EQ(model.Shown(), nullptr) << "a cleared page stays cleared";
}

}  // namespace

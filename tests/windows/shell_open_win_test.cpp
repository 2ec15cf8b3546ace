// The shell's "open" of a camera's web address, with a fake in place of ShellExecuteW:
// Wine has no browser to start, and the real call would hand the address to the host.
#include "base/shell_open_win.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>

namespace {

// Holds what the fake was last called with. The defaults differ from what a correct call passes (a
// non-null window, both pointers present, show -1), so an argument the fake never recorded shows
// up as a mismatch; result is what the next call returns.
struct Call {
    int nCalls = 0;
    HWND hwnd = reinterpret_cast<HWND>(1);
    std::wstring verb, file;
    bool bParams = true, bDir = true;
    INT nShow = -1;
    INT_PTR result = 42;
} g_call;

// Counts the call and keeps each argument; a null verb or file is kept as "(null)", so it stays
// distinct from an empty string.
HINSTANCE WINAPI FakeShellExecute(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR params,
                                  LPCWSTR dir, INT nShow) {
    ++g_call.nCalls;
    g_call.hwnd = hwnd;
    g_call.verb = verb ? verb : L"(null)";
    g_call.file = file ? file : L"(null)";
    g_call.bParams = params != nullptr;
    g_call.bDir = dir != nullptr;
    g_call.nShow = nShow;
    return reinterpret_cast<HINSTANCE>(g_call.result);
}

class ShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts from zero calls and a success result of 42, with the fake installed as
        // the shell call.
        g_call = Call{};
        zv::SetShellExecute(FakeShellExecute);
    }
    void TearDown() override { zv::SetShellExecute(nullptr); }
};

TEST_F(ShellOpenTest, OpensTheAddressMaximisedWithTheOpenVerb) {
    EXPECT_TRUE(zv::ShellOpen(L"http://10.0.0.101:8080"));
    EXPECT_EQ(g_call.nCalls, 1);
    EXPECT_EQ(g_call.hwnd, nullptr);
    EXPECT_EQ(g_call.verb, L"open");
    EXPECT_EQ(g_call.file, L"http://10.0.0.101:8080");
    EXPECT_FALSE(g_call.bParams);
    EXPECT_FALSE(g_call.bDir);
    EXPECT_EQ(g_call.nShow, SW_SHOWMAXIMIZED);
}

// The shell's convention: a returned value above 32 means success. The cases cover 0, two error
// codes, the boundary 32 against 33, and a value like a real instance handle.
TEST_F(ShellOpenTest, ResultsUpTo32AreFailures) {
    const struct {
        INT_PTR result;
        bool bOpened;
    } cases[] = {{0, false},
                 {ERROR_FILE_NOT_FOUND, false},
                 {SE_ERR_NOASSOC, false},
                 {32, false},
                 {33, true},
                 {0x10000, true}};
    for (const auto& c : cases) {
        // The fake hands this value back through the HINSTANCE it returns.
        g_call.result = c.result;
        EXPECT_EQ(zv::ShellOpen(L"http://10.0.0.5"), c.bOpened) << c.result;
    }
}

}  // namespace

// The window's flows against the simulated segment (tests/windows/e2e_window.sh runs this
// program on the segment's PC, beside camsim): cameras arrive by broadcast replies, Apply
// with a wrong and a right password, One Key Set of a box camera, an online upgrade that
// follows a DHCP camera to its new address, a manual upgrade's progress, the three
// export formats, and closing while an upgrade runs. Prompts are answered through the
// application layer's prompt port.
#include "win_window_fixture.h"

#include <winsock2.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "app/dlg_page_tables.h"
#include "app/dlg_upgrade_tables.h"
#include "app/main_texts.h"
#include "base/clock.h"
#include "camlist/camera_list.h"
#include "win/manual_upgrade_dlg.h"

namespace {

// The segment's fleet as this PC's adapter sees it: 6 cameras inside its subnet, 2
// outside, 3 new ones at the factory address, and e2e_window.sh's slow reader.
constexpr int kFleet = 12;
constexpr int kSlowReader = 50;
constexpr int kUpgradeWaitMs = 120000;

uint8_t MacByte(int i) { return uint8_t(i); }

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path TempFile(const wchar_t* name) {
    wchar_t dir[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, dir);
    return std::filesystem::path(dir) / name;
}

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }
std::wstring Wide(const char* s) { return std::wstring(s, s + std::strlen(s)); }

// Every position the progress bar is given, in order.
std::vector<int> g_vecBarPos;
LRESULT CALLBACK RecordBar(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
    if (msg == PBM_SETPOS) g_vecBarPos.push_back(int(w));
    return ::DefSubclassProc(h, msg, w, l);
}

class WinFlowsTest : public WinWindowTest {
protected:
    void SetUp() override {
        ASSERT_STRNE(std::getenv("ZARVON_TEST_SEGMENT"), nullptr)
            << "runs on the simulated segment: tests/windows/e2e_window.sh";
        // The sockets library, as the program's start sets it up.
        static const bool bSockets = [] {
            WSADATA wsa;
            return ::WSAStartup(MAKEWORD(2, 0), &wsa) == 0;
        }();
        ASSERT_TRUE(bSockets);
        WinWindowTest::SetUp();
        ASSERT_TRUE(PumpUntil([&] { return ListCount() >= kFleet; }, 20000))
            << "listed " << ListCount() << " on " << Narrow(dlg->Presenter().ShownNetCard().strIP)
            << " of " << dlg->Presenter().NetCards().size() << " adapters, search running "
            << dlg->Presenter().Session().IsRunning() << ", boxes " << prompts.boxes.size()
            << ", send failures " << dlg->Presenter().Session().SendFailures() << " sock "
            << dlg->Presenter().Session().Finder().m_bSockInit << " ok "
            << dlg->Presenter().Session().Finder().m_bSearchOk << " turns "
            << dlg->Presenter().Session().Finder().m_nListenTurns << " queued "
            << dlg->Presenter().Cameras().Count();
    }
    // The PC's own adapters as Windows reports them: the segment's is the first.
    IAdapterSource* Source() override { return nullptr; }
    void TearDown() override {
        WinWindowTest::TearDown();
        zv::SetTimeScale(1);
    }
    // The row of the segment's camera i (MAC 02:5A:56:00:00:i), -1 when not listed.
    int RowOf(int i) {
        const auto& cams = dlg->Presenter().Cameras().Cameras();
        for (size_t r = 0; r < cams.size(); ++r)
            if (cams[r].params.byMacAddr[5] == MacByte(i) && cams[r].params.byMacAddr[0] == 0x02)
                return int(r);
        return -1;
    }
    const CameraParams& Params(int row) { return dlg->Presenter().Cameras().Cameras()[size_t(row)].params; }
    std::string IpOf(int i) {
        const int r = RowOf(i);
        return r < 0 ? std::string() : zv::FieldText(Params(r).szIP);
    }
    void Select(int i) {
        const int row = RowOf(i);
        ASSERT_GE(row, 0) << "camera " << i << " is not listed";
        SelectRow(row);
        const std::wstring ip = Wide(zv::FieldText(Params(row).szIP).c_str());
        ASSERT_TRUE(PumpUntil([&] {
            return AddressText(dlg->General().Item(kIdGenIP)) == ip &&
                   dlg->Presenter().Cameras().CurSel() >= 0;
        }));
    }
    bool BoxSaid(int nId) {
        return std::find(prompts.boxes.begin(), prompts.boxes.end(), LoadStrId(nId)) !=
               prompts.boxes.end();
    }
    void ShowTab(int page) {
        ::SendMessageW(dlg->Tab(), TCM_SETCURSEL, WPARAM(page), 0);
        NMHDR hdr{dlg->Tab(), 1022, UINT(TCN_SELCHANGE)};
        ::SendMessageW(dlg->Hwnd(), WM_NOTIFY, 1022, LPARAM(&hdr));
    }
    std::vector<std::wstring> SmartLog() {
        HWND log = dlg->Smart().Item(1073);
        std::vector<std::wstring> lines;
        const int n = int(::SendMessageW(log, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            std::wstring s(size_t(::SendMessageW(log, LB_GETTEXTLEN, WPARAM(i), 0)), L'\0');
            ::SendMessageW(log, LB_GETTEXT, WPARAM(i), LPARAM(s.data()));
            lines.push_back(s);
        }
        return lines;
    }
    bool LogHas(const std::wstring& text) {
        for (const std::wstring& l : SmartLog())
            if (l.find(text) != std::wstring::npos) return true;
        return false;
    }
    void StartSmartUpgrade(int i) {
        Select(i);
        ShowTab(2);
        ::SetDlgItemTextW(dlg->Smart().Hwnd(), 1068, L"123456");
        ASSERT_TRUE(::IsWindowEnabled(dlg->Smart().Item(1069)));
        Click(dlg->Smart().Hwnd(), 1069);
        ASSERT_TRUE(dlg->Smart().IsBusy()) << (SmartLog().empty() ? L"" : SmartLog().back()).size();
    }
};

TEST_F(WinFlowsTest, BroadcastRepliesFillTheListWithTheWholeSegment) {
    EXPECT_EQ(ListCount(), kFleet);
    std::multiset<std::wstring> ips;
    for (int r = 0; r < ListCount(); ++r) ips.insert(Cell(r, 2));
    EXPECT_EQ(ips.count(L"192.168.1.10"), 3u);  // the new cameras, all at one address
    EXPECT_EQ(ips.count(L"172.20.0.11"), 1u);   // outside the PC's subnet
    EXPECT_EQ(ips.count(L"10.0.0.101"), 1u);
    // The UTF-8 names arrive as the list's texts.
    std::set<std::wstring> names;
    for (int r = 0; r < ListCount(); ++r) names.insert(Cell(r, 1));
    EXPECT_EQ(names.count(L"\u524d\u95e8\u6444\u50cf\u673a 3"), 1u);
    EXPECT_EQ(names.count(L"\u30ab\u30e1\u30e9 4"), 1u);
    // The outside camera is flagged.
    ASSERT_TRUE(PumpUntil([&] {
        const auto& f = dlg->Presenter().Flags();
        return size_t(ListCount()) == f.size() && f[size_t(RowOf(100))].bOutsideSubnet;
    }));
}

TEST_F(WinFlowsTest, ApplyWithAWrongPasswordIsRefusedAndWithTheRightOneTakesEffect) {
    Select(1);
    const std::wstring name = L"Flow " + std::to_wstring(::GetTickCount() % 100000);
    auto typeName = [&] {
        ::SetDlgItemTextW(dlg->General().Hwnd(), kIdGenName, name.c_str());
        ::SendMessageW(dlg->General().Hwnd(), WM_COMMAND, MAKEWPARAM(kIdGenName, EN_CHANGE),
                       LPARAM(dlg->General().Item(kIdGenName)));
    };
    typeName();
    prompts.password = L"wrong";
    Click(dlg->Hwnd(), IDOK);
    EXPECT_EQ(prompts.nLogins, 1);
    ASSERT_TRUE(PumpUntil([&] { return BoxSaid(124); }, 10000)) << prompts.boxes.size();
    EXPECT_FALSE(BoxSaid(123));
    EXPECT_NE(Wide(zv::FieldText(Params(RowOf(1)).szName).c_str()), name);

    prompts.password = L"123456";
    typeName();
    Click(dlg->Hwnd(), IDOK);
    EXPECT_EQ(prompts.nLogins, 2);
    ASSERT_TRUE(PumpUntil([&] { return BoxSaid(123); }, 10000));
    // The camera's next replies carry the new name: the list shows it.
    ASSERT_TRUE(PumpUntil([&] { return RowOf(1) >= 0 && Cell(RowOf(1), 1) == name; }, 15000));
}

TEST_F(WinFlowsTest, OneKeySetMovesABoxCameraToAFreeAddressOfThePcsSubnet) {
    int cam = -1;
    for (int i : {200, 201, 202})
        if (IpOf(i) == "192.168.1.10") cam = i;
    ASSERT_NE(cam, -1) << "no camera left at the factory address";
    Select(cam);
    Click(dlg->Hwnd(), 1021);
    ASSERT_FALSE(prompts.boxes.empty());
    EXPECT_EQ(prompts.boxes[0], LoadStrId(152));
    // The link is asked about the planned address first.
    ASSERT_TRUE(PumpUntil([&] { return !dlg->Presenter().AddressChecking(); }, 10000));
    EXPECT_EQ(prompts.nLogins, 1);
    ASSERT_TRUE(PumpUntil([&] { return BoxSaid(123); }, 10000)) << prompts.boxes.back().size();
    ASSERT_TRUE(PumpUntil([&] { return IpOf(cam).rfind("10.0.0.", 0) == 0; }, 20000)) << IpOf(cam);
    // A free address: no other camera of the list has it.
    const std::string ip = IpOf(cam);
    int nSame = 0;
    for (const CameraEntry& e : dlg->Presenter().Cameras().Cameras())
        nSame += zv::FieldText(e.params.szIP) == ip;
    EXPECT_EQ(nSame, 1) << ip;
    EXPECT_NE(ip, "10.0.0.5");
}

TEST_F(WinFlowsTest, OnlineUpgradeFollowsTheDhcpCameraToItsNewAddress) {
    zv::SetTimeScale(20);
    ASSERT_EQ(IpOf(3), "10.0.0.104");
    StartSmartUpgrade(3);
    ASSERT_TRUE(PumpUntil([&] { return LogHas(LoadStrId(176)); }, kUpgradeWaitMs))
        << (SmartLog().empty() ? 0 : SmartLog().size());
    EXPECT_TRUE(PumpUntil([&] { return !dlg->Smart().IsBusy(); }));
    // Ready again for the camera still selected (the DHCP camera's row may have gone).
    EXPECT_EQ(::IsWindowEnabled(dlg->Smart().Item(1069)) != 0,
              dlg->Presenter().Cameras().CurSel() >= 0);
    ASSERT_TRUE(PumpUntil([&] {
        const int r = RowOf(3);
        return r >= 0 && IpOf(3) == "10.0.0.154" &&
               zv::FieldText(Params(r).szVersion) == std::string("1.7.20.5");
    }, 20000)) << IpOf(3);
}

TEST_F(WinFlowsTest, ManualUpgradeShowsTheUploadsProgressAndEndsInABox) {
    const std::filesystem::path file = TempFile(L"zarvon-flow-web.bin");
    std::ofstream(file, std::ios::binary) << std::string(16 * 1024 * 1024, 'w');
    ASSERT_GE(RowOf(kSlowReader), 0);
    const CameraEntry cam = dlg->Presenter().Cameras().Cameras()[size_t(RowOf(kSlowReader))];
    CWinManualUpgradeDlg manual(prompts, cam, L"admin", L"123456");
    ASSERT_NE(manual.CreateModeless(dlg->Hwnd()), nullptr);
    g_vecBarPos.clear();
    ::SetWindowSubclass(manual.Item(kIdUploadBar), &RecordBar, 1, 0);
    ::SetDlgItemTextW(manual.Hwnd(), 1061, file.wstring().c_str());
    prompts.boxes.clear();
    Click(manual.Hwnd(), IDOK);
    ASSERT_TRUE(manual.JobRunning()) << prompts.boxes.size();
    EXPECT_FALSE(::IsWindowEnabled(manual.Item(IDOK)));
    // The upload at the program's pace (the camera reads it in about two seconds), then
    // faster clocks for the wait while the camera installs: only once the camera has answered
    // the upload, since faster clocks also shorten the wait for that answer (the bar is full
    // as soon as the last bytes are handed to the socket).
    ASSERT_TRUE(PumpUntil([&] { return !g_vecBarPos.empty() && g_vecBarPos.back() == 1000; },
                          kUpgradeWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return manual.OrderAccepted() || manual.Result() != 0; },
                          kUpgradeWaitMs));
    zv::SetTimeScale(20);
    ASSERT_TRUE(PumpUntil([&] { return manual.Result() != 0; }, kUpgradeWaitMs));
    EXPECT_EQ(manual.Result(), IDOK);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0], LoadStrId(176));
    // The bar moved forward through the upload and ended full.
    ASSERT_FALSE(g_vecBarPos.empty());
    EXPECT_TRUE(std::is_sorted(g_vecBarPos.begin(), g_vecBarPos.end()));
    EXPECT_EQ(g_vecBarPos.back(), 1000);
    EXPECT_TRUE(std::any_of(g_vecBarPos.begin(), g_vecBarPos.end(),
                            [](int p) { return p > 0 && p < 1000; }))
        << g_vecBarPos.size() << " positions, first " << g_vecBarPos.front();
    // The bar's text says how many bytes went.
    const std::wstring total = std::to_wstring(16 * 1024 * 1024);
    EXPECT_EQ(WindowText(manual.Item(kIdUploadBar)), ArgText(213, {total, total}));
    ::RemoveWindowSubclass(manual.Item(kIdUploadBar), &RecordBar, 1);
    std::filesystem::remove(file);
}

TEST_F(WinFlowsTest, ExportWritesEachFormatWithTheListedCameras) {
    const struct {
        const wchar_t* name;
        int nType;
        const char* mark;  // what only that format writes
    } cases[] = {{L"zarvon-flow.txt", 0, "10.0.0.101"},
                 {L"zarvon-flow.csv", 1, "mode,name,ip,"},
                 {L"zarvon-flow.json", 2, "\"ip\" : \"10.0.0.101\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nType);
        const std::filesystem::path path = TempFile(c.name);
        std::filesystem::remove(path);
        prompts.savePath = path.wstring();
        prompts.saveType = c.nType;
        ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg->Hwnd(), 1018)));
        Click(dlg->Hwnd(), 1018);
        EXPECT_EQ(prompts.offeredTypes, 3u);
        EXPECT_TRUE(prompts.boxes.empty());
        const std::string text = Slurp(path);
        EXPECT_NE(text.find(c.mark), std::string::npos) << text.substr(0, 200);
        EXPECT_NE(text.find("172.20.0.12"), std::string::npos);
        for (const auto& other : cases)
            if (other.nType != c.nType && other.nType != 0) {
                EXPECT_EQ(text.find(other.mark), std::string::npos) << other.mark;
            }
        std::filesystem::remove(path);
    }
}

TEST_F(WinFlowsTest, ClosingDuringAnUpgradeAsksAndStopsTheJob) {
    zv::SetTimeScale(20);
    StartSmartUpgrade(2);
    // The first answer: stay, the upgrade goes on.
    prompts.bYes = false;
    HWND h = dlg->Hwnd();
    Click(h, IDCANCEL);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_TRUE(prompts.boxes[0] == LoadStrId(198) || prompts.boxes[0] == LoadStrId(305));
    EXPECT_TRUE(::IsWindow(h));
    EXPECT_TRUE(dlg->Smart().IsBusy());
    // Then: stop and close.
    prompts.bYes = true;
    Click(h, IDCANCEL);
    EXPECT_EQ(prompts.boxes.size(), 2u);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_FALSE(dlg->Smart().IsBusy());
}

}  // namespace

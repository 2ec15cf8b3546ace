// Devices found by WS-Discovery in the session and the main window: the finder's events
// through the inbox as typed events, device rows beside our cameras, the camera commands
// kept off for them with the reason, and no request of ours ever sent to one.
#include <gtest/gtest.h>

#include "app/camera_pages.h"
#include "app/others_model.h"
#include "base/text_conv.h"
#include "discovery/mode_class.h"
#include "main_fixture.h"

namespace {

zv::wsd::WsdEndpoint Endpoint(const std::string& id, const std::string& ip,
                              uint32_t types = zv::wsd::TYPE_NVT, const std::string& mac = "") {
    zv::wsd::WsdEndpoint ep;
    ep.strAddress = "urn:uuid:" + id;
    ep.nTypes = types;
    ep.strName = "dev " + id;
    ep.strMac = mac;
    ep.strIP = ip;
    ep.nPort = 80;
    ep.strXAddr = "http://" + ip + "/onvif/device_service";
    return ep;
}

// What the finder's thread hands the session.
void Feed(CSearchSession& s, zv::wsd::WsdEvent::Kind kind,
          std::vector<zv::wsd::WsdEndpoint> endpoints = {}) {
    zv::wsd::WsdMessage msg;
    msg.nKind = kind == zv::wsd::WsdEvent::kBye     ? zv::wsd::MessageKind::kBye
                : kind == zv::wsd::WsdEvent::kHello ? zv::wsd::MessageKind::kHello
                                                    : zv::wsd::MessageKind::kProbeMatches;
    msg.vecEndpoints = std::move(endpoints);
    zv::wsd::WsdEvent e;
    e.nKind = kind;
    e.pMessage = &msg;
    s.OnWsdEvent(e);
}

TEST(DeviceSession, FinderEventsBecomeTypedEventsAndRows) {
    SetLanguage(0);
    zv::wsd::WsdEndpoint keyless = Endpoint("k", "10.0.0.9");
    keyless.strAddress.clear();
    CSearchSession s;
    std::vector<SearchEvent::Kind> kinds;
    s.SetObserver([&](const SearchEvent& e) { kinds.push_back(e.nKind); });
    Feed(s, zv::wsd::WsdEvent::kMatch,
         {Endpoint("a", "10.0.0.7"),
          Endpoint("b", "10.0.0.8", zv::wsd::TYPE_DEVPROF_DEVICE | zv::wsd::TYPE_OTHER),
          keyless});  // no endpoint address: no key, not listed
    // The newer word of a queued device replaces it: its Hello, then its Bye.
    Feed(s, zv::wsd::WsdEvent::kHello, {Endpoint("c", "10.0.0.10")});
    Feed(s, zv::wsd::WsdEvent::kBye, {Endpoint("c", "")});
    Feed(s, zv::wsd::WsdEvent::kProbeSent);
    Feed(s, zv::wsd::WsdEvent::kProbeSent);  // a probe behind a probe adds nothing
    EXPECT_EQ(s.Pending(), 4u);
    s.Drain(0);
    EXPECT_EQ(kinds, (std::vector<SearchEvent::Kind>{SearchEvent::kDeviceSeen,
                                                     SearchEvent::kDeviceSeen,
                                                     SearchEvent::kDeviceGone,
                                                     SearchEvent::kProbeSent}));
    ASSERT_EQ(s.List().Count(), 2);
    EXPECT_EQ(s.List().Rows()[0], (CameraRow{L"ONVIF", L"dev a", L"10.0.0.7", L"80"}));
    EXPECT_EQ(s.List().Rows()[1].strMode, L"Host");

    // A Bye removes the row at once.
    kinds.clear();
    Feed(s, zv::wsd::WsdEvent::kBye, {Endpoint("a", "")});
    s.Drain(0);
    EXPECT_EQ(kinds, std::vector<SearchEvent::Kind>{SearchEvent::kDeviceGone});
    ASSERT_EQ(s.List().Count(), 1);
    EXPECT_EQ(s.List().EndpointOf(0), "urn:uuid:b");
}

TEST(DeviceSession, DeviceFloodStaysBoundedInTheInbox) {
    CSearchSession s;
    const size_t n = CSinkQueue::kMaxQueuedDevices + 100;
    for (size_t i = 0; i < n; ++i)
        Feed(s, zv::wsd::WsdEvent::kHello, {Endpoint(std::to_string(i), "10.1.0.1")});
    EXPECT_EQ(s.Pending(), CSinkQueue::kMaxQueuedDevices);
    EXPECT_EQ(s.InboxDropped(), 100u);
    s.Drain(0);
    EXPECT_EQ(s.List().Count(), int(CSinkQueue::kMaxQueuedDevices));
}

TEST(DeviceSession, ProtocolNames) {
    const struct {
        const char* text;
        bool bOk;
        SearchProtocol nWant;
    } cases[] = {{"vendor", true, SearchProtocol::kVendor},
                 {"wsd", true, SearchProtocol::kWsd},
                 {"all", true, SearchProtocol::kAll},
                 {"onvif", false, SearchProtocol::kAll},
                 {"", false, SearchProtocol::kAll}};
    for (const auto& c : cases) {
        SearchProtocol p = SearchProtocol::kAll;
        EXPECT_EQ(ParseSearchProtocol(c.text, p), c.bOk) << c.text;
        EXPECT_EQ(p, c.nWant) << c.text;
    }
}

TEST(DevicePages, UpgradePagesNeverGetADevice) {
    CameraEntry device = DeviceEntry({"urn:uuid:x", RowKind::kOnvif, "n", "10.0.0.7", 80, "", ""});
    CameraEntry camera{};
    camera.nMode = 1;
    EXPECT_EQ(UpgradePageCamera(&device), nullptr);
    EXPECT_EQ(UpgradePageCamera(&camera), &camera);
    EXPECT_EQ(UpgradePageCamera(nullptr), nullptr);
    EXPECT_FALSE(COthersModel::ValuesOf(&device).bEnabled);
    EXPECT_EQ(COthersModel::ValuesOf(&device).strMac, L"");
    EXPECT_TRUE(COthersModel::ValuesOf(&camera).bEnabled);
}

using DeviceWindow = MainPresenterTest;

// An ONVIF device answering at our camera's address, and a printer elsewhere: both are
// rows, the camera is flagged, and a device row shows its facts with the camera commands
// off and the reason on the status line; Apply never sends, the web page opens.
TEST_F(DeviceWindow, DeviceRowShowsWhatIsKnownAndRefusesEveryRequest) {
    MainFleet fleet(1);
    Open();
    const std::string camIP = fleet.Cam(0).ip;
    ASSERT_GE(RowOf(camIP), 0);
    Feed(presenter->Session(), zv::wsd::WsdEvent::kMatch,
         {Endpoint("onvif", camIP), Endpoint("printer", "127.0.99.9", zv::wsd::TYPE_DEVPROF_DEVICE)});
    const int nPrinter = RowOf("127.0.99.9");
    ASSERT_GE(nPrinter, 0);
    ASSERT_TRUE(Run([&] { return view.flags.size() == size_t(presenter->Cameras().Count()); }));
    int nOnvif = -1, nCam = -1;
    for (int i = 0; i < presenter->Cameras().Count(); ++i) {
        if (presenter->Cameras().EndpointOf(i) == "urn:uuid:onvif") nOnvif = i;
        if (!IsDeviceRow(presenter->Cameras().Cameras()[size_t(i)])) nCam = i;
    }
    ASSERT_GE(nOnvif, 0);
    ASSERT_GE(nCam, 0);
    EXPECT_TRUE(view.flags[size_t(nOnvif)].bAddressConflict);
    EXPECT_FALSE(view.flags[size_t(nPrinter)].bAddressConflict);
    EXPECT_TRUE(view.flags[size_t(nCam)].bAddressConflict);

    // Our camera: commands on. The printer: its facts on the pages, commands off, why.
    presenter->OnRowSelected(nCam);
    EXPECT_TRUE(view.bCommands);
    presenter->OnRowSelected(nPrinter);
    EXPECT_FALSE(view.bCommands);
    ASSERT_TRUE(pages.bShown);
    EXPECT_EQ(zv::FieldText(pages.shown.params.szIP), "127.0.99.9");
    EXPECT_EQ(zv::FieldText(pages.shown.params.szName), "dev printer");
    EXPECT_EQ(view.status, LoadStrId(462));
    EXPECT_FALSE(view.bWarning);
    // The flagged ONVIF row says why and what is wrong.
    presenter->OnRowSelected(nOnvif);
    EXPECT_EQ(view.status.rfind(LoadStrId(462), 0), 0u) << zv::WideToUtf8(view.status);
    EXPECT_GT(view.status.size(), LoadStrId(462).size());
    EXPECT_TRUE(view.bWarning);

    // Apply and One Key Set reached anyway (a front end that forgot the button): no
    // question, no login, nothing waits for an answer, nothing was sent.
    const size_t nBoxes = prompts.boxes.size();
    presenter->OnApply();
    presenter->OnOneKeySet();
    EXPECT_EQ(prompts.boxes.size(), nBoxes);
    EXPECT_EQ(prompts.nLogins, 0);
    EXPECT_FALSE(presenter->AddressChecking());
    EXPECT_FALSE(presenter->Session().RequestWaiting());
    std::wstring ip;
    int port = 0;
    EXPECT_EQ(presenter->FindCameraByMac(L"00:00:00:00:00:00", ip, port), 0);

    presenter->OnOpenWebPage(nPrinter);
    ASSERT_EQ(prompts.urls.size(), 1u);
    EXPECT_EQ(prompts.urls[0], L"http://127.0.99.9");

    // Its Bye: the row goes, the selection with it.
    presenter->OnRowSelected(nPrinter);
    Feed(presenter->Session(), zv::wsd::WsdEvent::kBye, {Endpoint("printer", "")});
    ASSERT_TRUE(Run([&] { return RowOf("127.0.99.9", 0) < 0; }));
    EXPECT_EQ(presenter->Cameras().CurSel(), -1);
    EXPECT_FALSE(pages.bShown);
    EXPECT_FALSE(view.bCommands);
}

// A device's kind is a text of the language: a language change remakes those rows (and
// only those) in the list the view mirrors. A device whose address named no port shows
// none, and its web page opens on the default port.
TEST_F(DeviceWindow, DeviceRowsFollowTheLanguageAndShowNoUnknownPort) {
    MainFleet fleet(1);
    Open();
    const int nCam = RowOf(fleet.Cam(0).ip);
    ASSERT_GE(nCam, 0);
    zv::wsd::WsdEndpoint printer = Endpoint("printer", "127.0.99.9", zv::wsd::TYPE_DEVPROF_DEVICE);
    printer.nPort = 0;
    printer.strXAddr.clear();
    Feed(presenter->Session(), zv::wsd::WsdEvent::kMatch, {printer, Endpoint("nvt", "127.0.99.8")});
    const int nPrinter = RowOf("127.0.99.9"), nNvt = RowOf("127.0.99.8");
    ASSERT_GE(nPrinter, 0);
    ASSERT_GE(nNvt, 0);
    const std::vector<CameraRow>& rows = presenter->Cameras().Rows();
    EXPECT_EQ(rows[size_t(nPrinter)].strPort, L"");
    EXPECT_EQ(rows[size_t(nPrinter)].strMode, L"Host");
    presenter->OnOpenWebPage(nPrinter);
    ASSERT_EQ(prompts.urls.size(), 1u);
    EXPECT_EQ(prompts.urls[0], L"http://127.0.99.9");

    const struct {
        int nLanguage;
        const wchar_t* kind;
    } cases[] = {{1, L"设备"}, {3, L"Host"}, {2, L"機器"}, {0, L"Host"}};
    for (const auto& c : cases) {
        presenter->OnLanguageChanged(c.nLanguage);
        EXPECT_EQ(rows[size_t(nPrinter)].strMode, c.kind);
        // Never one of our cameras' mode texts: a row's kind is told at a glance.
        for (int nMode = 1; nMode <= 5; ++nMode) {
            EXPECT_NE(rows[size_t(nPrinter)].strMode, zv::AnsiToWide(ModeLetter(nMode)));
            EXPECT_NE(rows[size_t(nNvt)].strMode, zv::AnsiToWide(ModeLetter(nMode)));
        }
        EXPECT_EQ(rows[size_t(nNvt)].strMode, L"ONVIF");
        EXPECT_EQ(view.lastChanges,
                  (std::vector<RowChange>{{RowChange::kRefresh, nPrinter}}))
            << c.nLanguage;
    }
    const int nChanges = view.nRowChanges;
    presenter->OnLanguageChanged(0);
    EXPECT_EQ(view.nRowChanges, nChanges) << "the same language changes no row";
}

}  // namespace

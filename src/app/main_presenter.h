// The main window's commands and what it shows, without a toolkit: the adapters, one
// search session on the adapter shown, the camera list with its flags and count, the
// selection, Apply, One Key Set, Export, the web page, the watch over an accepted
// settings change and the question before closing during an upgrade. A front end gives
// it a view, the pages, the prompts and a dispatcher, forwards the user's actions and
// calls Tick from a timer while the view is asked to run one (a sent change is watched).
//
// Threads: everything runs on the UI thread; the search's threads reach the presenter
// only through the dispatcher (the session's wake posts a drain), and so does the answer
// of the link before a camera moves (neighbour_check_runner.h).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/camera_directory.h"
#include "app/camera_pages.h"
#include "app/main_view.h"
#include "app/neighbour_check_runner.h"
#include "app/ports.h"
#include "app/search_session.h"
#include "camlist/credential_memory.h"
#include "camlist/settings_verify.h"
#include "netinfo/net_card_info.h"

class CMainPresenter {
public:
    // Longest slice of queued search messages handled before the UI gets its turn.
    static constexpr uint32_t kDrainSliceMs = 3;
    // A prune with more row changes than this reloads the view in one go.
    static constexpr size_t kReloadChanges = 32;
    // How often the front end calls Tick while the view is asked to run ticks.
    static constexpr int kTickMs = 100;

    // pSource: where the adapters come from (null: this PC's adapters).
    CMainPresenter(IMainView& view, ICameraPages& pages, IPrompts& prompts, IDispatcher& dispatcher,
                   IAdapterSource* pSource);
    ~CMainPresenter();
    CMainPresenter(const CMainPresenter&) = delete;
    CMainPresenter& operator=(const CMainPresenter&) = delete;

    // The window opened: captions, adapters, the search on the first adapter.
    void Open();
    // True when the window may close: no upgrade runs, or the user agreed to stop it.
    bool ConfirmClose();
    // The window goes: the watch and the search stop; nothing is shown any more.
    void Close();

    void OnAdapterChanged(int nAdapter);
    void OnLanguageChanged(int nLanguage);
    void OnFind();
    // The highlighted row (click or key) becomes the selected camera (-1: none).
    void OnRowSelected(int nRow);
    void OnApply();
    void OnOneKeySet();
    void OnExport();
    // The web page of the camera in row nRow (double-click).
    void OnOpenWebPage(int nRow);
    // The clock (zv::TickCount64): the watch's wait ends here.
    void Tick(uint64_t nNowMs);
    // Handles queued search messages for one slice (the dispatcher calls it).
    void Drain();

    CCameraList& Cameras() { return m_session.List(); }
    CSearchSession& Session() { return m_session; }
    CCredentialMemory& Credentials() { return m_credentials; }
    const CSettingsVerifier& SettingsWatch() const { return m_verify; }
    const std::vector<NetCardEntry>& NetCards() const { return m_vecNetCard; }
    // The adapter shown and searched; an empty record when there is none.
    NetCardEntry ShownNetCard() const;
    int ShownNetCardIndex() const { return m_nNetCard; }
    const std::vector<CameraFlags>& Flags() const { return m_vecFlags; }
    // Any thread: address and port of the listed camera of that MAC text (0: none, or busy).
    int FindCameraByMac(std::wstring_view strMac, std::wstring& strIP, int& nPort) {
        return m_session.List().FindCameraByMac(strMac, strIP, nPort);
    }
    // What the window's upgrade pages and dialogs take from it.
    UpgradeContext JobContext() { return {&m_directory, &m_credentials}; }
    // What asks the link whether a camera's new address is taken (tests put a fake here).
    void SetNeighbourChecker(NeighbourChecker check) { m_checks.SetChecker(std::move(check)); }
    // One Key Set or Apply waits for that answer.
    bool AddressChecking() const { return m_checks.Running(); }

private:
    enum class Notice { None, Watch, Flag, Fault, Check };

    // Adapters (main_presenter.cpp).
    void ReadAdapters();
    void ShowNetCard(int i);
    bool NetCardHasIPv4() const;
    void StartSearch();
    void StopSearch();
    // Find: the adapters again; the search follows the shown adapter's address.
    void RereadAdapters();
    void ShowCount();
    void ShowCaptions();
    bool ConfirmStopUpgrade();

    // The search's events (main_presenter.cpp).
    void OnEvent(const SearchEvent& e);
    void OnFound(const SearchEvent& e);
    void OnDeviceSeen(const AddResult& r);
    void OnPruned(const PruneResult& r);
    void OnSettingsAnswer(const SearchEvent& e);
    void OnSendFailed(const SearchEvent& e);
    void ClearSelection();
    void ShowCamera(const CameraEntry* pEntry);
    // The selected camera's entry changed: the pages follow it.
    void FollowSelected();

    // Commands (main_commands.cpp).
    bool SelectedCamera(CameraEntry& out);
    bool StillSelected(const CameraEntry& working);
    // The login dialog filled with the account the camera last accepted; false on cancel
    // or when the account does not fit the camera (the box says why).
    bool AskLogin(const CameraEntry& camera, std::wstring& strUser, std::wstring& strPwd);
    bool PlanOneKeyAddress(const CameraEntry& working, const NetCardEntry& card,
                           const GuardedPlan& guarded, OneKeyPlan& plan);
    void SendApply(CameraEntry working, const CameraParams& params);
    // The check of the link (main_commands.cpp): work runs off the UI thread; what it
    // returns goes on only when CheckLanded says the command still stands.
    void CheckAddress(CNeighbourCheckRunner::Work work);
    bool CheckLanded(const CameraEntry& working, const NetCardEntry& card);
    void OnOneKeyChecked(const CameraEntry& working, const NetCardEntry& card,
                         const GuardedPlan& guarded);
    void OnApplyChecked(const CameraEntry& working, const CameraParams& params,
                        const NetCardEntry& card, const AddressVerdict& verdict);
    void PostSettings(CameraEntry& working, const std::wstring& strUser,
                      const std::wstring& strPwd);

    // The status line and the flags (main_notices.cpp).
    void SetNotice(std::function<std::wstring()> text, Notice kind, bool bWarning);
    void ShowNotice();
    void ShowFlagNotice();
    void FlagsChanged() { m_bFlagsDirty = true; }
    void RefreshFlagsIfDue();
    void RefreshFlags();
    void OnSettingsAccepted();
    void ObserveFound(const AddResult& r, const CameraEntry& entry);
    void StopWatch();
    void CancelWatch();

    IMainView& m_view;
    ICameraPages& m_pages;
    IPrompts& m_prompts;
    IDispatcher& m_dispatcher;
    IAdapterSource* m_pSource;
    std::vector<NetCardEntry> m_vecNetCard;
    int m_nNetCard = -1;
    bool m_bClosed = false;
    bool m_bFailBoxOpen = false;
    CameraEntry m_shownEntry{};  // the selected camera as the pages were last given it
    bool m_bShown = false;
    std::vector<CameraFlags> m_vecFlags;
    bool m_bFlagsDirty = false;
    bool m_bFlagsPosted = false;  // a refresh of the flags waits in the dispatcher
    uint64_t m_nFlagsMs = 0;
    Notice m_nNotice = Notice::None;
    std::function<std::wstring()> m_noticeText;
    bool m_bNoticeWarning = false;
    // The settings request last sent and its account, until its camera answers it.
    CameraParams m_sentParams{};
    std::wstring m_strSentUser, m_strSentPwd;
    bool m_bSentPending = false;
    CSettingsVerifier m_verify;
    CCredentialMemory m_credentials;
    CNeighbourCheckRunner m_checks{m_dispatcher};
    // Work the dispatcher still holds checks it before it touches the presenter.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
    // Last but the directory over its list: it goes first, stopping the search's threads
    // before the rest.
    CSearchSession m_session;
    CCameraListDirectory m_directory{m_session.List()};
};

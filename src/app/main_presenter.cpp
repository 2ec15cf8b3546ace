#include "app/main_presenter.h"

#include <cstring>

#include "app/upgrade_close.h"
#include "base/clock.h"
#include "diag/trace.h"
#include "i18n/string_table.h"
#include "zarvon_version.h"

namespace {

constexpr const wchar_t* kVersionSuffix = L" V" ZARVON_VERSION_W;

bool SameAdapter(const NetCardEntry& a, const NetCardEntry& b) {
    return a.strMac == b.strMac && a.strDesc == b.strDesc;
}

std::vector<std::wstring> AdapterNames(const std::vector<NetCardEntry>& cards) {
    std::vector<std::wstring> names;
    for (const NetCardEntry& c : cards) names.push_back(c.strDesc);
    return names;
}

}  // namespace

CMainPresenter::CMainPresenter(IMainView& view, ICameraPages& pages, IPrompts& prompts,
                               IDispatcher& dispatcher, IAdapterSource* pSource)
    : m_view(view),
      m_pages(pages),
      m_prompts(prompts),
      m_dispatcher(dispatcher),
      m_pSource(pSource),
      m_session([this, alive = std::weak_ptr<bool>(m_pAlive)] {
          m_dispatcher.Post([this, alive] {
              if (alive.lock()) Drain();
          });
      }) {
    m_session.SetObserver([this](const SearchEvent& e) { OnEvent(e); });
}

CMainPresenter::~CMainPresenter() { Close(); }

void CMainPresenter::Open() {
    ShowCaptions();
    ReadAdapters();
    m_view.ShowAdapters(AdapterNames(m_vecNetCard), m_vecNetCard.empty() ? -1 : 0);
    ShowCamera(nullptr);
    m_view.EnableCameraCommands(false);
    if (m_vecNetCard.empty()) {
        ShowCount();
        m_prompts.Box(BoxKind::Information, LoadStrId(118));
        return;
    }
    ShowNetCard(0);
    ShowCount();
    if (NetCardHasIPv4()) StartSearch();
}

void CMainPresenter::Close() {
    if (m_bClosed) return;
    m_bClosed = true;
    StopWatch();
    m_session.Stop();
}

bool CMainPresenter::ConfirmClose() { return ConfirmStopUpgrade(); }

bool CMainPresenter::ConfirmStopUpgrade() {
    const bool bRunning = m_pages.UpgradeRunning();
    return AskStopUpgrade(m_prompts, bRunning, bRunning && m_pages.UpgradeOrderAccepted());
}

void CMainPresenter::ReadAdapters() {
    m_vecNetCard.clear();
    if (m_pSource)
        CNetCardInfo(*m_pSource).GetNetCardList(m_vecNetCard);
    else
        CNetCardInfo().GetNetCardList(m_vecNetCard);
}

void CMainPresenter::ShowNetCard(int i) {
    m_nNetCard = i;
    const NetCardEntry card = ShownNetCard();
    m_view.ShowAddresses({card.strIP, card.strMask, card.strGateway, card.strDns1, card.strDns2});
}

NetCardEntry CMainPresenter::ShownNetCard() const {
    const bool bCard = m_nNetCard >= 0 && size_t(m_nNetCard) < m_vecNetCard.size();
    return bCard ? m_vecNetCard[size_t(m_nNetCard)] : NetCardEntry{};
}

bool CMainPresenter::NetCardHasIPv4() const {
    const std::wstring ip = ShownNetCard().strIP;
    return !ip.empty() && ip != L"0.0.0.0";
}

void CMainPresenter::StartSearch() {
    const int rc = m_session.Start(ShownNetCard().strIP);
    if (rc == SEARCH_NO_LISTENER) m_prompts.Box(BoxKind::Information, LoadStrId(119));
    if (rc == SEARCH_NO_SCHEDULER) m_prompts.Box(BoxKind::Information, LoadStrId(120));
}

void CMainPresenter::StopSearch() {
    CancelWatch();
    m_session.Stop();
    m_session.ForgetRequest();
    Cameras().Clear();
    m_view.ChangeRows({}, true, -1);
    m_vecFlags.clear();
    ClearSelection();
}

void CMainPresenter::OnAdapterChanged(int i) {
    if (i < 0 || size_t(i) >= m_vecNetCard.size()) return;
    // The running upgrade follows its camera through this adapter's list.
    if (!ConfirmStopUpgrade()) {
        m_view.ShowAdapters(AdapterNames(m_vecNetCard), m_nNetCard);
        return;
    }
    m_pages.CancelUpgrade();
    StopSearch();
    ShowNetCard(i);
    ShowCount();
    if (NetCardHasIPv4()) StartSearch();
}

void CMainPresenter::RereadAdapters() {
    const NetCardEntry was = ShownNetCard();
    const bool bHad = NetCardHasIPv4();
    ReadAdapters();
    int nNow = -1;
    for (size_t i = 0; i < m_vecNetCard.size() && nNow < 0; ++i)
        if (SameAdapter(m_vecNetCard[i], was)) nNow = int(i);
    const bool bGone = nNow < 0;
    if (bGone) nNow = m_vecNetCard.empty() ? -1 : 0;
    m_view.ShowAdapters(AdapterNames(m_vecNetCard), nNow);
    ShowNetCard(nNow);
    if (!bGone && ShownNetCard().strIP == was.strIP && NetCardHasIPv4() == bHad) return;
    // Another adapter, or the adapter's address changed: the old search is of no use.
    m_pages.CancelUpgrade();
    StopSearch();
    ShowCount();
    if (NetCardHasIPv4()) StartSearch();
    if (bGone)
        SetNotice([] { return LoadStrId(307); }, Notice::Fault, true);
    else if (!NetCardHasIPv4())
        SetNotice([] { return LoadStrId(306); }, Notice::Fault, true);
    else if (m_nNotice == Notice::Fault)
        SetNotice({}, Notice::None, false);
}

void CMainPresenter::ShowCount() {
    // Without an address of its own the adapter cannot search; bound to no address, a
    // search would list the cameras of whichever network the system routes to.
    const bool bNoIPv4 = m_nNetCard >= 0 && !NetCardHasIPv4();
    const int n = Cameras().Count();
    m_view.ShowCount(bNoIPv4 ? LoadStrId(200) : CountText(n), n > 0);
}

void CMainPresenter::ShowCaptions() {
    m_view.SetCaptions(LoadStrId(158) + kVersionSuffix);
    m_pages.SetCaptions();
    ShowCount();
    ShowNotice();
}

void CMainPresenter::OnLanguageChanged(int nLanguage) {
    SetLanguage(nLanguage);
    ShowCaptions();
    // A device row's kind is a text of the language.
    const std::vector<RowChange> changes = Cameras().RetextRows();
    if (!changes.empty())
        m_view.ChangeRows(changes, changes.size() > kReloadChanges, Cameras().CurSel());
}

void CMainPresenter::OnFind() {
    // A search from an adapter that lost (or changed) its address finds nothing and says
    // nothing; the adapters are read again first.
    RereadAdapters();
    m_session.SearchNow();
}

void CMainPresenter::OnRowSelected(int nRow) {
    const bool bSelected = Cameras().Select(nRow);
    // A device of another maker shows what is known of it; nothing of ours may be sent
    // to it, so Apply and One Key Set stay off (the status line says why).
    const bool bDevice = bSelected && IsDeviceRow(Cameras().CurEntry());
    ShowCamera(bSelected ? &Cameras().CurEntry() : nullptr);
    m_view.EnableCameraCommands(bSelected && !bDevice);
    ShowFlagNotice();
}

void CMainPresenter::ShowCamera(const CameraEntry* pEntry) {
    m_bShown = pEntry != nullptr;
    m_shownEntry = pEntry ? *pEntry : CameraEntry{};
    m_pages.ShowCamera(pEntry);
}

void CMainPresenter::FollowSelected() {
    const int nSel = Cameras().CurSel();
    if (!m_bShown || nSel < 0 || nSel >= Cameras().Count()) return;
    // The list keeps the selected camera's newest reply in its row.
    const CameraEntry& now = Cameras().Cameras()[size_t(nSel)];
    if (std::memcmp(&now.params, &m_shownEntry.params, sizeof now.params) == 0) return;
    m_shownEntry = now;
    m_pages.CameraRefreshed(now);
}

void CMainPresenter::ClearSelection() {
    Cameras().ClearSelection();
    ShowCamera(nullptr);
    m_view.EnableCameraCommands(false);
    m_view.Highlight(-1, false);
}

void CMainPresenter::Drain() {
    if (m_bClosed) return;
    m_session.Drain(kDrainSliceMs);
    if (m_bClosed || !m_bFlagsDirty || m_bFlagsPosted) return;
    // The flags walk every row (several ms with thousands of them): a turn of their own,
    // so that what waits for the UI thread runs between the slice and them.
    m_bFlagsPosted = true;
    m_dispatcher.Post([this, alive = std::weak_ptr<bool>(m_pAlive)] {
        if (!alive.lock()) return;
        m_bFlagsPosted = false;
        if (!m_bClosed) RefreshFlagsIfDue();
    });
}

void CMainPresenter::OnEvent(const SearchEvent& e) {
    if (m_bClosed) return;
    switch (e.nKind) {
        case SearchEvent::kFound:
            OnFound(e);
            break;
        case SearchEvent::kPruned:
        case SearchEvent::kDeviceGone:
        case SearchEvent::kProbeSent:
            OnPruned(e.prune);
            break;
        case SearchEvent::kDeviceSeen:
            OnDeviceSeen(e.add);
            break;
        case SearchEvent::kSettingsAnswer:
            OnSettingsAnswer(e);
            break;
        case SearchEvent::kSendFailed:
            OnSendFailed(e);
            break;
        case SearchEvent::kSetupFailed:
            TraceOut("\n search socket set-up failed");
            SetNotice([] { return LoadStrId(300); }, Notice::Fault, true);
            // Most often the adapter lost its address: read the adapters again, once
            // this drain is over (that may stop the search whose message this is).
            m_dispatcher.Post([this, alive = std::weak_ptr<bool>(m_pAlive)] {
                if (alive.lock() && !m_bClosed) RereadAdapters();
            });
            break;
    }
}

void CMainPresenter::OnFound(const SearchEvent& e) {
    const AddResult& r = e.add;
    if (r.nResult == ADD_DROPPED || !e.pEntry) return;
    if (r.nResult == ADD_INSERTED) {
        m_view.ChangeRows({{RowChange::kInsert, r.nRow}}, false, Cameras().CurSel());
        FlagsChanged();
    }
    if (m_nNotice == Notice::Fault && NetCardHasIPv4()) SetNotice({}, Notice::None, false);
    ShowCount();
    if (r.bSelectionCleared || Cameras().Count() == 0)
        ClearSelection();
    else
        FollowSelected();
    ObserveFound(r, *e.pEntry);
}

void CMainPresenter::OnDeviceSeen(const AddResult& r) {
    if (r.nResult == ADD_DROPPED) return;
    if (r.nResult == ADD_INSERTED) {
        m_view.ChangeRows({{RowChange::kInsert, r.nRow}}, false, Cameras().CurSel());
        FlagsChanged();
    }
    ShowCount();
    FollowSelected();
}

void CMainPresenter::OnPruned(const PruneResult& r) {
    if (!r.bDone) return;
    if (r.bSelectionCleared) ClearSelection();
    m_view.ChangeRows(r.vecChanges, r.vecChanges.size() > kReloadChanges, Cameras().CurSel());
    for (const RowChange& c : r.vecChanges)
        if (c.nKind != RowChange::kRefresh) FlagsChanged();
    ShowCount();
    // A pass with nothing listed (each probe while the segment is quiet) has nothing to
    // clear: the pages are not emptied again.
    if (Cameras().Count() == 0) {
        if (m_bShown || Cameras().CurSel() >= 0) ClearSelection();
    } else {
        FollowSelected();
    }
}

void CMainPresenter::OnSettingsAnswer(const SearchEvent& e) {
    // Only the answer of the camera our request waits for counts: a neighbour answering
    // someone else's request, a late duplicate or an answer nobody waits for is no news.
    if (!e.bAwaited) return;
    switch (e.nCode) {
        case SET_RESULT_OK:
            // The watch starts before the box: the search goes on while the box is open.
            OnSettingsAccepted();
            m_prompts.Box(BoxKind::Information, LoadStrId(123));
            break;
        case SET_RESULT_BAD_AUTH:
            m_bSentPending = false;
            m_prompts.Box(BoxKind::Information, LoadStrId(124));
            break;
        case SET_RESULT_NO_RIGHT:
            m_bSentPending = false;
            m_prompts.Box(BoxKind::Information, LoadStrId(125));
            break;
        default:
            break;
    }
}

void CMainPresenter::OnSendFailed(const SearchEvent& e) {
    if (e.bAwaited) m_bSentPending = false;
    // A dead network fails every pass: one box at a time, not one more every pass.
    if (m_bFailBoxOpen) return;
    m_bFailBoxOpen = true;
    m_prompts.Box(BoxKind::Information, LoadStrId(122));
    m_bFailBoxOpen = false;
}

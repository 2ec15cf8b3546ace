// The main window's commands on the cameras: Apply, One Key Set, Export and the web page.
// Apply and One Key Set end in a settings request; the camera's answer comes back as an
// event of the search session (main_presenter.cpp), and an accepted change is watched
// until the camera shows it (main_notices.cpp). Before a camera is moved to another
// address the link is asked whether a device answers for it; that takes up to a few
// seconds, so the command waits for the answer off the UI thread and goes on only when
// its camera is still the selected one on the same adapter.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>

#include "app/address_guard.h"
#include "app/main_presenter.h"
#include "app/main_texts.h"
#include "app/settings_checks.h"
#include "app/settings_request.h"
#include "app/web_page.h"
#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/address_check.h"
#include "camlist/export_formats.h"
#include "camlist/onekey_plan.h"
#include "camlist/web_address.h"
#include "i18n/string_table.h"

namespace {

constexpr int kCheckingText = 444;      // "Checking whether the new address is in use..."
constexpr int kRuleAnsweredText = 445;  // the rule's address answered by a device: next free?

bool SameCard(const NetCardEntry& a, const NetCardEntry& b) {
    return a.strIP == b.strIP && a.strMac == b.strMac && a.strDesc == b.strDesc;
}

std::wstring Lines(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += (text.empty() ? L"" : L"\n") + line;
    return text;
}

// The question before One Key Set takes the next free address instead of the rule's,
// after what the check of the link passed over.
std::wstring ProposalText(const GuardedPlan& guarded, const NetCardEntry& card) {
    const FreeOneKeyPlan& free = guarded.plan;
    GuardedPlan skipped = guarded;
    skipped.bUnchecked = false;  // told on the status line
    std::vector<std::wstring> notes = GuardedPlanNotes(skipped);
    std::wstring question;
    if (!guarded.vecSkipped.empty() && guarded.vecSkipped[0].first == free.strRuleIP) {
        // A device answers for the rule's address: the question names it, its note goes.
        question = ArgText(kRuleAnsweredText,
                           {free.strRuleIP, guarded.vecSkipped[0].second, free.plan.strIP});
        notes.erase(notes.begin());
    } else {
        const std::optional<uint32_t> rule = ParseIpv4(free.strRuleIP);
        const std::optional<AddressSpace> space = SpaceOf(card);
        // A host address of the subnet is proposed against only because it is taken (by
        // the PC, its gateway or DNS servers, or a listed camera, which the adapter's own
        // address space does not hold).
        const bool bHost = rule && space && *rule != space->nNetwork && *rule != space->nBroadcast;
        question = ArgText(bHost ? 207 : 208, {free.strRuleIP, free.plan.strIP});
    }
    return notes.empty() ? question : Lines(notes) + L"\n\n" + question;
}

bool SameCamera(const CameraEntry& a, const CameraEntry& b) {
    return std::memcmp(a.params.byMacAddr, b.params.byMacAddr, 6) == 0 &&
           std::memcmp(a.params.szIP, b.params.szIP, sizeof a.params.szIP) == 0;
}

// The export types the save dialog offers, in the order of ExportFormat.
const ExportFormat kExportTypes[] = {ExportFormat::kText, ExportFormat::kCsv, ExportFormat::kJson};
const int kExportTypeNames[] = {210, 211, 212};
const wchar_t* const kExportPatterns[] = {L"*.txt", L"*.csv", L"*.json"};

// The typed extension when it names one of the types, else the chosen type.
ExportFormat ExportFormatOf(const std::filesystem::path& path, int nType) {
    std::string ext = path.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    ExportFormat f = ExportFormat::kText;
    if (ParseExportFormat(ext, f)) return f;
    return nType >= 0 && nType < int(std::size(kExportTypes)) ? kExportTypes[nType]
                                                              : ExportFormat::kText;
}

}  // namespace

bool CMainPresenter::SelectedCamera(CameraEntry& out) {
    CCameraList& list = m_session.List();
    const int nSel = list.CurSel();
    if (nSel < 0 || nSel >= list.Count()) return false;
    out = list.Cameras()[size_t(nSel)];
    // A device of WS-Discovery is listed, never changed: no command of ours reaches it.
    return !IsDeviceRow(out);
}

bool CMainPresenter::StillSelected(const CameraEntry& working) {
    // The camera fell silent and was pruned while a dialog was open: the page is cleared
    // now, and its zeros must not go out as the camera's new settings.
    CameraEntry now;
    return SelectedCamera(now) && SameCamera(now, working);
}

bool CMainPresenter::AskLogin(const CameraEntry& camera, std::wstring& strUser,
                              std::wstring& strPwd) {
    strUser.clear();
    strPwd.clear();
    m_credentials.Recall(MacText(camera.params.byMacAddr), strUser, strPwd);
    if (!m_prompts.Login(strUser, strPwd)) return false;
    std::wstring strWhy;
    if (CheckCredentials(strUser, strPwd, strWhy)) return true;
    m_prompts.Box(BoxKind::Warning, strWhy);
    return false;
}

void CMainPresenter::PostSettings(CameraEntry& working, const std::wstring& strUser,
                                  const std::wstring& strPwd) {
    SetCredentials(working.params, strUser, strPwd);
    if (!m_session.SendSettings(working)) {
        m_prompts.Box(BoxKind::Warning, LoadStrId(308));
        return;
    }
    m_sentParams = working.params;
    m_strSentUser = strUser;
    m_strSentPwd = strPwd;
    m_bSentPending = true;
}

void CMainPresenter::OnApply() {
    CameraEntry working;
    if (!SelectedCamera(working)) return;
    CameraParams params = working.params;
    std::wstring strWhy;
    bool bStale = false;
    if (!m_pages.ReadGeneral(params, strWhy, bStale)) {
        m_prompts.Box(BoxKind::Warning, strWhy);
        return;
    }
    if (bStale && !m_prompts.Box(BoxKind::Question, LoadStrId(304))) return;
    const bool bMoves =
        params.bDhcp != 1 && zv::FieldText(params.szIP) != zv::FieldText(working.params.szIP);
    if (!bMoves) {
        SendApply(working, params);
        return;
    }
    const NetCardEntry card = ShownNetCard();
    const std::wstring strNewIP = zv::AnsiToWide(zv::FieldText(params.szIP));
    CheckAddress([this, working, params, card, strNewIP](const NeighbourChecker& check) {
        const AddressVerdict verdict = CheckNewAddress(working, strNewIP, card, check);
        return std::function<void()>([this, working, params, card, verdict] {
            OnApplyChecked(working, params, card, verdict);
        });
    });
}

void CMainPresenter::OnApplyChecked(const CameraEntry& working, const CameraParams& params,
                                    const NetCardEntry& card, const AddressVerdict& verdict) {
    if (!CheckLanded(working, card)) return;
    if (!verdict.bAllowed) {
        m_prompts.Box(BoxKind::Warning, verdict.strNote);
        return;
    }
    if (!verdict.strNote.empty())
        SetNotice([note = verdict.strNote] { return note; }, Notice::Check, true);
    SendApply(working, params);
}

void CMainPresenter::SendApply(CameraEntry working, const CameraParams& params) {
    std::wstring strUser, strPwd;
    if (!AskLogin(working, strUser, strPwd) || !StillSelected(working)) return;
    working.params = params;
    PostSettings(working, strUser, strPwd);
}

void CMainPresenter::CheckAddress(CNeighbourCheckRunner::Work work) {
    // The command waits for the answer; pressed again meanwhile it would only start over.
    m_view.EnableCameraCommands(false);
    SetNotice([] { return LoadStrId(kCheckingText); }, Notice::Check, false);
    m_checks.Start(std::move(work));
}

bool CMainPresenter::CheckLanded(const CameraEntry& working, const NetCardEntry& card) {
    if (m_bClosed) return false;
    if (m_nNotice == Notice::Check) {
        SetNotice({}, Notice::None, false);
        ShowFlagNotice();
    }
    // Another camera picked (or none), another adapter: the command is off, and the new
    // selection already set the commands.
    if (!StillSelected(working) || !SameCard(ShownNetCard(), card)) return false;
    m_view.EnableCameraCommands(true);
    return true;
}

bool CMainPresenter::PlanOneKeyAddress(const CameraEntry& working, const NetCardEntry& card,
                                       const GuardedPlan& guarded, OneKeyPlan& plan) {
    const FreeOneKeyPlan& free = guarded.plan;
    const int rc = guarded.nPlan;
    if (rc == ONEKEY_NO_FREE_ADDRESS) {
        m_prompts.Box(BoxKind::Warning, LoadStrId(209));
        return false;
    }
    if (rc == ONEKEY_NO_SUBNET) {
        // Without a subnet no free address can be told from a taken one.
        m_prompts.Box(BoxKind::Warning, ArgText(309, {card.strIP, card.strMask}));
        return false;
    }
    if (rc != ONEKEY_PLANNED) {
        // An address that does not read as four numbers would put "-1" into the camera.
        m_prompts.Box(
            BoxKind::Warning,
            ArgText(303, {card.strIP, zv::AnsiToWide(zv::FieldText(working.params.szIP))}));
        return false;
    }
    plan = free.plan;
    m_pages.ShowPlannedAddresses(plan);
    if (guarded.bUnchecked) {
        GuardedPlan unchecked = guarded;
        unchecked.vecSkipped.clear();  // those belong to the question
        SetNotice([unchecked] { return Lines(GuardedPlanNotes(unchecked)); }, Notice::Check, true);
    }
    if (!free.bProposed) return true;
    // The rule's address is taken (or no host address of the subnet): the next free one
    // instead, only when the user agrees; the page shows it while the question is open.
    if (m_prompts.Box(BoxKind::Question, ProposalText(guarded, card))) return true;
    m_pages.RestoreAddresses();
    return false;
}

void CMainPresenter::OnOneKeySet() {
    CameraEntry working;
    if (!SelectedCamera(working)) return;
    if (working.params.bDhcp == 1) {
        m_prompts.Box(BoxKind::Warning, LoadStrId(151));
        return;
    }
    if (!m_prompts.Box(BoxKind::Question, LoadStrId(152))) return;
    if (m_nNetCard < 0 || size_t(m_nNetCard) >= m_vecNetCard.size()) return;
    const NetCardEntry card = ShownNetCard();
    // Never onto an address some device on the link answers for.
    CheckAddress(
        [this, working, card, listed = Cameras().Cameras()](const NeighbourChecker& check) {
            const GuardedPlan guarded = PlanGuardedOneKey(working, card, listed, check);
            return std::function<void()>(
                [this, working, card, guarded] { OnOneKeyChecked(working, card, guarded); });
        });
}

void CMainPresenter::OnOneKeyChecked(const CameraEntry& working, const NetCardEntry& card,
                                     const GuardedPlan& guarded) {
    if (!CheckLanded(working, card)) return;
    OneKeyPlan plan;
    if (!PlanOneKeyAddress(working, card, guarded, plan)) return;
    std::wstring strUser, strPwd;
    if (!AskLogin(working, strUser, strPwd) || !StillSelected(working)) {
        // Nothing was sent: the page shows the camera's addresses again, so that a later
        // Apply does not send the plan.
        m_pages.RestoreAddresses();
        return;
    }
    // Only the addresses and the credentials change; the page's edits are not read.
    CameraEntry moved = working;
    ApplyOneKeyPlan(moved.params, plan);
    PostSettings(moved, strUser, strPwd);
}

void CMainPresenter::OnExport() {
    std::vector<FileType> types;
    for (size_t i = 0; i < std::size(kExportTypeNames); ++i)
        types.push_back({LoadStrId(kExportTypeNames[i]), kExportPatterns[i]});
    std::wstring strPath;
    int nType = 0;
    if (!m_prompts.SaveFile(L"ipcam.txt", types, strPath, nType) || strPath.empty()) return;
    const std::filesystem::path path(strPath);
    const int rc =
        ExportCamerasWhole(Cameras(), path.string(), ExportFormatOf(path, nType), ShownNetCard());
    if (rc == EXPORT_BUSY)
        m_prompts.Box(BoxKind::Warning, LoadStrId(302));
    else if (rc != EXPORT_OK)
        m_prompts.Box(BoxKind::Warning, ArgText(301, {strPath}));
}

void CMainPresenter::OnOpenWebPage(int nRow) {
    const std::vector<CameraRow>& rows = Cameras().Rows();
    if (nRow < 0 || size_t(nRow) >= rows.size()) return;
    const CameraRow& row = rows[size_t(nRow)];
    const std::wstring strUrl = zv::AnsiToWide(WebAddressForShell(row.strIP, row.strPort));
    OpenWebPage(m_prompts, strUrl);
}

// One request after another, each waiting for its own camera's answer (an answer that
// comes late is never taken for the next camera's), then a watch that each shows up
// where it was sent.
#include "cli/cmd_onekey_all.h"

#include <set>

#include "app/address_guard.h"
#include "app/settings_request.h"
#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/address_check.h"
#include "camlist/camera_list.h"
#include "cli/cli_common.h"
#include "cli/settings_exchange.h"
#include "cli/stop_signals.h"
#include "cli/verify_change.h"
#include "i18n/string_table.h"

namespace {

struct Move {
    CameraEntry entry;
    std::wstring strOldIP;
    bool bMisplaced = false;
    int nPlan = 0;  // ONEKEY_* of the plan
    FreeOneKeyPlan plan;
    std::vector<std::wstring> vecNotes;  // what the check on the link found
    bool bSent = false;   // false: a stop request came first
    int32_t nResult = 0;  // the camera's answer
    size_t nWatch = 0;
};

std::wstring Head(const Move& m) { return MacText(m.entry.params.byMacAddr) + L" " + m.strOldIP; }

std::wstring PlanText(const Move& m) {
    switch (m.nPlan) {
        case ONEKEY_PLANNED:
            return Head(m) + L" -> " + m.plan.plan.strIP;
        case ONEKEY_DHCP:
            return Head(m) + L" " + LoadStrId(151);
        case ONEKEY_NO_FREE_ADDRESS:
            return Head(m) + L" no free address in the adapter's subnet";
        default:
            return Head(m) + L" is not a dotted IPv4 address";
    }
}

// The misplaced cameras, each with its plan, in list order; one entry per MAC. Every
// planned address is checked on the link in one batch.
std::vector<Move> PlanMoves(const std::vector<CameraEntry>& cams, const NetCardEntry& card,
                            AddressSpace& space) {
    std::vector<CameraFlags> flags = FlagCameras(cams, card);
    TakeCameraAddresses(space, cams, nullptr);
    std::vector<Move> moves;
    std::vector<CameraEntry> misplaced;
    std::set<std::wstring> seen;
    for (size_t i = 0; i < cams.size(); ++i) {
        if (!seen.insert(MacText(cams[i].params.byMacAddr)).second) continue;
        Move m;
        m.entry = cams[i];
        m.strOldIP = zv::AnsiToWide(zv::FieldText(cams[i].params.szIP));
        m.bMisplaced = flags[i].bOutsideSubnet || flags[i].bAddressConflict;
        if (m.bMisplaced) misplaced.push_back(cams[i]);
        moves.push_back(std::move(m));
    }
    std::vector<GuardedPlan> plans =
        PlanGuardedOneKeySets(misplaced, card, space, SystemNeighbourChecker());
    size_t n = 0;
    for (Move& m : moves) {
        if (!m.bMisplaced) continue;
        m.nPlan = plans[n].nPlan;
        m.plan = plans[n].plan;
        m.vecNotes = GuardedPlanNotes(plans[n++]);
    }
    return moves;
}

}  // namespace

int CmdOneKeyAll(const SetOptions& opt) {
    BoundAdapter bound;
    if (int rc = ResolveAdapter(opt.adapter, bound)) return rc;
    std::optional<AddressSpace> space = bound.bListed ? SpaceOf(bound.card) : std::nullopt;
    if (!space) {
        PrintError(L"no adapter with a usable address and mask has the address " + bound.strBindIP +
                   L"; One Key Set needs the adapter's subnet");
        return EXIT_NO_ADAPTER;
    }
    CSearchSession session;
    CStopWake wake([&session] { session.WakePump(); });  // a stop ends any wait at once
    if (int rc = SearchFor(session, bound, opt.dSeconds)) return rc;
    std::vector<Move> moves = PlanMoves(session.List().Cameras(), bound.card, *space);

    // The plan goes to standard output for a dry run, else beside the question.
    bool bAny = false;
    for (const Move& m : moves)
        for (const std::wstring& note : m.vecNotes) PrintNote(Head(m) + L" " + note);
    for (const Move& m : moves) {
        std::wstring line = m.bMisplaced ? PlanText(m) : Head(m) + L" unchanged";
        if (opt.bDryRun)
            PrintLine(line);
        else if (!opt.bYes)
            PrintNote(line);
        bAny = bAny || (m.bMisplaced && m.nPlan == ONEKEY_PLANNED);
    }
    if (opt.bDryRun) return EXIT_DONE;
    if (bAny && !opt.bYes && !ConfirmOneKey()) {
        PrintError("cancelled; nothing was sent");
        return EXIT_FAILED;
    }
    std::wstring strUser, strPwd, strWhy;
    if (bAny)
        if (int rc = ReadCredentials(opt, strUser, strPwd)) return rc;

    CChangeWatch watch(session);
    for (Move& m : moves) {
        if (!m.bMisplaced || m.nPlan != ONEKEY_PLANNED) continue;
        if (StopSignal() != 0) break;
        m.bSent = true;
        CameraEntry req{};
        // The account was checked as it was read.
        BuildOneKeyRequest(m.entry, m.plan.plan, strUser, strPwd, req, strWhy);
        m.nResult = SendSettingsAndWait(session, req, opt.dTimeout);
        if (m.nResult == SET_RESULT_OK && !opt.bNoVerify)
            m.nWatch = watch.Add(req.params, opt.dVerifySeconds);
    }
    watch.Run();

    int rc = EXIT_DONE;
    for (const Move& m : moves) {
        if (!m.bMisplaced) {
            PrintLine(Head(m) + L" unchanged");
            continue;
        }
        if (m.nPlan != ONEKEY_PLANNED) {
            PrintLine(PlanText(m));
            rc = EXIT_FAILED;
            continue;
        }
        if (!m.bSent || (m.nResult == 0 && StopSignal() != 0)) {
            PrintLine(PlanText(m) + (m.bSent ? L" sent; its answer was not awaited" : L" not sent"));
            rc = EXIT_FAILED;
            continue;
        }
        if (m.nResult != SET_RESULT_OK) {
            PrintLine(PlanText(m) + L" " + RefusalText(m.nResult, m.entry, opt.dTimeout));
            rc = EXIT_FAILED;
            continue;
        }
        if (opt.bNoVerify) {
            PrintLine(PlanText(m) + L" accepted");
            continue;
        }
        const CSettingsVerifier& v = watch.At(m.nWatch);
        PrintLine(PlanText(m) + L" " + zv::AnsiToWide(VerifyWord(v)));
        if (!v.Verified() && rc == EXIT_DONE) rc = EXIT_NOT_VERIFIED;
    }
    if (StopSignal() != 0)
        return ReportStop("the cameras marked \"not sent\" were left as they were");
    return rc;
}

/*
 * Implements the onekey command for one camera. It finds the camera by MAC on a listed adapter and
 * plans a move into that adapter's subnet. The plan avoids the listed cameras and addresses that
 * answer on the link. It then prints the plan, asks for confirmation, reads the account and sends
 * the request. RunOneKeyCommand checks the choice between a MAC and --all and hands --all to
 * CmdOneKeyAll. Every refusal before the send returns its own exit code, and nothing goes to the
 * camera.
 */
#include "cli/cmd_onekey.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/address_guard.h"
#include "app/settings_request.h"
#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/text_util.h"
#include "cli/cli_common.h"
#include "cli/cmd_onekey_all.h"
#include "cli/option_wiring.h"
#include "cli/settings_exchange.h"
#include "cli/stop_signals.h"
#include "i18n/string_table.h"

namespace {

// Why there is no plan; EXIT_DONE when there is one.
int ReportPlan(int nPlan, const BoundAdapter& bound, const CameraEntry& entry) {
    // ONEKEY_NO_SUBNET is blamed on the adapter and gives EXIT_NO_ADAPTER. Every other failing
    // plan gives EXIT_FAILED, and any code not named here is reported as a malformed address.
    switch (nPlan) {
        case ONEKEY_PLANNED:
            return EXIT_DONE;
        case ONEKEY_NO_SUBNET:
            PrintError(L"adapter " + bound.card.strIP + L" has no usable subnet mask " +
                       bound.card.strMask);
            return EXIT_NO_ADAPTER;
        case ONEKEY_DHCP:
            PrintError(LoadStrId(151));
            return EXIT_FAILED;
        case ONEKEY_NO_FREE_ADDRESS:
            PrintError(L"no free address in the subnet of " + bound.card.strIP);
            return EXIT_FAILED;
        default:
            PrintError(L"the adapter address " + bound.card.strIP + L" or the camera address " +
                       zv::AnsiToWide(zv::FieldText(entry.params.szIP)) +
                       L" is not a dotted IPv4 address");
            return EXIT_FAILED;
    }
}

// The notes and the proposal go to stderr through PrintError, and only the five planned fields go
// to stdout. A caller capturing stdout therefore gets just the plan table.
void PrintPlan(const GuardedPlan& guarded) {
    const FreeOneKeyPlan& free = guarded.plan;
    // A device answering for the rule's address says so itself among the notes.
    const bool bAnswered =
        !guarded.vecSkipped.empty() && guarded.vecSkipped[0].first == free.strRuleIP;
    for (const std::wstring& note : GuardedPlanNotes(guarded)) PrintError(note);
    if (free.bProposed)
        PrintError((bAnswered ? free.strRuleIP + L" is in use"
                              : free.strRuleIP + L" is in use by another camera, the PC, the "
                                                 L"gateway or a DNS server") +
                   L"; proposing the next free address " + free.plan.strIP);
    const OneKeyPlan& plan = free.plan;
    const std::pair<int, const std::wstring*> rows[] = {{104, &plan.strIP},
                                                        {105, &plan.strMask},
                                                        {106, &plan.strGateway},
                                                        {107, &plan.strDns1},
                                                        {108, &plan.strDns2}};
    for (const auto& [id, value] : rows) PrintLine(PadToColumns(LoadStrId(id), 16) + *value);
    // Flushed so that the plan is on screen before the caller goes on to the confirmation.
    std::fflush(stdout);
}

}  // namespace

CLI::App* AddOneKeyCommand(CLI::App& app, SetOptions& opt) {
    CLI::App* cmd =
        app.add_subcommand("onekey", "move a camera into the adapter's network (One Key Set)");
    AddCredentialOptions(cmd, opt, false);
    cmd->add_flag("--yes", opt.bYes, "do not ask for confirmation");
    // The confirmation is read from standard input first.
    cmd->get_option("--password-stdin")
        ->description(
            "read the password from standard input: the line after the answer "
            "to the confirmation, or the first line with --yes (else "
            "ZARVON_PASSWORD, else a prompt)");
    cmd->add_flag("--all", opt.bAll,
                  "move every fixed-address camera outside the subnet or sharing an "
                  "address to a free address in the subnet");
    cmd->add_flag("--dry-run", opt.bDryRun, "with --all: print the plan, send nothing");
    return cmd;
}

int RunOneKeyCommand(const SetOptions& opt) {
    // The first test is true when both a MAC and --all are given, or neither. For example, "onekey
    // --all" passes because true != true is false, while a bare "onekey" fails. --dry-run without
    // --all is refused too.
    if (opt.bAll != opt.strMac.empty() || (opt.bDryRun && !opt.bAll)) {
        PrintError("onekey needs a MAC or --all (--dry-run only with --all)");
        return EXIT_USAGE;
    }
    return opt.bAll ? CmdOneKeyAll(opt) : CmdOneKey(opt);
}

int CmdOneKey(const SetOptions& opt) {
    std::wstring strMac;
    if (!NormaliseMac(opt.strMac, strMac)) {
        PrintError("MAC must look like 00:1A:2B:3C:4D:5E, not \"" + opt.strMac + "\"");
        return EXIT_USAGE;
    }
    BoundAdapter bound;
    if (int rc = ResolveAdapter(opt.adapter, bound)) return rc;
    // An unlisted bind address has no known mask, gateway or DNS servers to copy into the plan.
    if (!bound.bListed) {
        PrintError(L"no adapter has the address " + bound.strBindIP +
                   L"; One Key Set needs the adapter's mask, gateway and DNS servers");
        return EXIT_NO_ADAPTER;
    }
    CSearchSession session;
    CStopWake wake([&session] { session.WakePump(); });  // a stop ends any wait at once
    CameraEntry entry{}, request{};
    if (int rc = FindCamera(session, bound, opt.dSeconds, strMac, entry)) return rc;
    // The rest of the search pass, so that the cameras it must not collide with are listed.
    session.Pump(1000);
    // Never onto an address some device on the link answers for.
    GuardedPlan guarded =
        PlanGuardedOneKey(entry, bound.card, session.List().Cameras(), SystemNeighbourChecker());
    // ReportPlan returns 0 only for ONEKEY_PLANNED, so any other plan ends the command before the
    // plan is printed.
    if (int rc = ReportPlan(guarded.nPlan, bound, entry)) return rc;
    PrintPlan(guarded);
    // With --yes there is no question. Credentials are read only after the answer, because
    // --password-stdin takes the line that follows it.
    if (!opt.bYes && !ConfirmOneKey()) {
        PrintError("cancelled; nothing was sent");
        return EXIT_FAILED;
    }
    std::wstring strUser, strPwd, strWhy;
    if (int rc = ReadCredentials(opt, strUser, strPwd)) return rc;
    // The request builder may still refuse the account or the planned values. Its reason in strWhy
    // is a usage error, and nothing is sent.
    if (!BuildOneKeyRequest(entry, guarded.plan.plan, strUser, strPwd, request, strWhy)) {
        PrintError(strWhy);
        return EXIT_USAGE;
    }
    return SendAndReport(session, request, opt);
}

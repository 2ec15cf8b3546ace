/*
 * Implements the set command. The options become a SettingsEdits that is checked before the camera
 * is looked for. Then the adapter is bound, the account read, and the camera found by MAC. A
 * request is built from the camera's current settings plus the edits. A new address is checked
 * against devices answering on the link before SendAndReport sends the request. Values refused
 * before the send are usage errors, while a refused address is EXIT_FAILED.
 */
#include "cli/cmd_set.h"

#include <CLI/CLI.hpp>

#include "app/address_guard.h"
#include "app/settings_request.h"
#include "base/text_conv.h"
#include "cli/cli_common.h"
#include "cli/option_wiring.h"
#include "cli/settings_exchange.h"
#include "cli/stop_signals.h"

namespace {

// An absent option stays absent so that the field keeps the camera's value. A given option, even
// an empty one, is converted to wide text.
std::optional<std::wstring> Wide(const std::optional<std::string>& s) {
    if (!s) return std::nullopt;
    return zv::AnsiToWide(*s);
}

SettingsEdits EditsOf(const SetOptions& opt) {
    SettingsEdits e;
    e.name = Wide(opt.name);
    e.port = Wide(opt.port);
    e.ip = Wide(opt.ip);
    e.mask = Wide(opt.mask);
    e.gateway = Wide(opt.gateway);
    e.dns1 = Wide(opt.dns1);
    e.dns2 = Wide(opt.dns2);
    // The option's Range(0, 1) check lets only 0 or 1 through, so the narrowing cast keeps the
    // value.
    if (opt.dhcp) e.dhcp = static_cast<int8_t>(*opt.dhcp);
    return e;
}

}  // namespace

CLI::App* AddSetCommand(CLI::App& app, SetOptions& opt) {
    CLI::App* cmd = app.add_subcommand("set", "change a camera's network settings");
    AddCredentialOptions(cmd, opt, true);
    cmd->add_option("--name", opt.name, "camera name");
    cmd->add_option("--port", opt.port, "HTTP port, 1-65535");
    cmd->add_option("--dhcp", opt.dhcp, "1 DHCP, 0 fixed address")->check(CLI::Range(0, 1));
    cmd->add_option("--ip", opt.ip, "address (a host address for the camera's mask)");
    cmd->add_option("--mask", opt.mask, "subnet mask");
    cmd->add_option("--gateway", opt.gateway, "gateway");
    cmd->add_option("--dns1", opt.dns1, "primary DNS server (empty: none)");
    cmd->add_option("--dns2", opt.dns2, "secondary DNS server (empty: none)");
    return cmd;
}

int CmdSet(const SetOptions& opt) {
    std::wstring strMac, strWhy;
    if (!NormaliseMac(opt.strMac, strMac)) {
        PrintError("MAC must look like 00:1A:2B:3C:4D:5E, not \"" + opt.strMac + "\"");
        return EXIT_USAGE;
    }
    // What can be refused without the camera is refused before any search.
    const SettingsEdits edits = EditsOf(opt);
    if (!CheckSettingsEdits(edits, strWhy)) {
        PrintError(strWhy);
        return EXIT_USAGE;
    }
    BoundAdapter bound;
    if (int rc = ResolveAdapter(opt.adapter, bound)) return rc;
    std::wstring strUser, strPwd;
    // The account is read before the search, so a missing password ends the command before the
    // camera is looked for.
    if (int rc = ReadCredentials(opt, strUser, strPwd)) return rc;
    CSearchSession session;
    CStopWake wake([&session] { session.WakePump(); });  // a stop ends any wait at once
    CameraEntry found{}, request{};
    if (int rc = FindCamera(session, bound, opt.dSeconds, strMac, found)) return rc;
    // Checks that need the found camera's current settings can only be made here, after FindCamera
    // has filled found.
    if (!BuildSettingsRequest(found, edits, strUser, strPwd, request, strWhy)) {
        PrintError(strWhy);
        return EXIT_USAGE;
    }
    if (edits.ip) {
        // Never onto an address some other device on the link answers for.
        const AddressVerdict verdict =
            CheckNewAddress(found, *edits.ip, FlagCard(bound), SystemNeighbourChecker());
        // A note is printed even when the address is allowed. Only a refusing verdict ends the
        // command, and nothing is sent.
        if (!verdict.strNote.empty()) PrintError(verdict.strNote);
        if (!verdict.bAllowed) return EXIT_FAILED;
    }
    return SendAndReport(session, request, opt);
}

/*
 * Implements the adapters, search, export, set and onekey commands and the helpers they share.
 * Each command resolves the adapter and runs a CSearchSession for the requested time. Search and
 * export then print or write the list. Set and onekey instead find one camera by MAC, write the
 * new values into its found parameters and pass them to SendAndWait. SendAndWait sends the
 * request, reports the camera's answer, then watches for the camera to reappear with the new
 * settings. Error lines go to stderr with the program's prefix, and each early return carries its
 * own exit code.
 */
#include "cli/commands.h"

#include <json/json.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "base/fixed_field.h"
#include "base/socket_compat.h"
#include "base/text_conv.h"
#include "camlist/address_check.h"
#include "camlist/camera_list.h"
#include "camlist/export_formats.h"
#include "camlist/onekey_plan.h"
#include "camlist/text_util.h"
#include "cli/camera_text.h"
#include "cli/cli_common.h"
#include "cli/credentials.h"
#include "app/search_session.h"
#include "cli/settings_request.h"
#include "cli/stop_signals.h"
#include "cli/verify_change.h"
#include "discovery/mode_class.h"
#include "i18n/string_table.h"
#include "netinfo/net_card_info.h"

// Messages may quote texts from the network or the command line: made terminal-safe.
void PrintError(const std::string& strText) { PrintError(zv::AnsiToWide(strText)); }

void PrintError(const std::wstring& strText) {
    // TerminalSafe runs on the wide text before the code-page conversion, so the prefix and the
    // cleaned text reach stderr as one line.
    std::fprintf(stderr, "zarvon-cli: %s\n", zv::WideToOem(TerminalSafe(strText)).c_str());
}

namespace {

void PrintLine(const std::wstring& strText) {
    std::string bytes = zv::WideToOem(TerminalSafe(strText));
    std::fprintf(stdout, "%s\n", bytes.c_str());
}

std::string Utf8Of(std::wstring_view w) { return zv::WideToUtf8(w); }

// Runs the search for the given time and reports passes that never got out.
int SearchFor(CSearchSession& session, const BoundAdapter& bound, double dSeconds) {
    // Any non-zero code from StartSearch is passed up unchanged, and the session is not pumped.
    if (int rc = StartSearch(session, bound)) return rc;
    session.Pump(Millis(dSeconds));
    // A stop wins over whatever was found, so the caller prints and writes nothing.
    if (StopSignal() != 0) return ReportStop("search aborted; nothing was printed or written");
    // Setup failures are fatal only when the list is empty. If any pass still heard cameras, the
    // partial result is used.
    if (session.List().Count() == 0 && session.SetupFailures() > 0) {
        PrintError(L"cannot search from " + bound.strBindIP + L": the address cannot be bound");
        return EXIT_FAILED;
    }
    // Send failures are always reported but end the command only when nothing was found. With
    // cameras listed, the warning stands and the list is still used.
    if (session.SendFailures() > 0) {
        PrintError(LoadStrId(122));
        if (session.List().Count() == 0) return EXIT_FAILED;
    }
    return EXIT_DONE;
}

// Sends the request, reports the answer, and after a success watches for the camera
// with its new settings unless told not to.
int SendAndWait(CSearchSession& session, const CameraEntry& entry, const SetOptions& opt) {
    int32_t result = SendSettingsAndWait(session, entry, opt.dTimeout);
    // A result of 0 together with a stop is taken as a wait cut short. It is reported as a stop
    // rather than through RefusalText.
    if (StopSignal() != 0 && result == 0)
        return ReportStop("the settings request went out; its answer was not awaited");
    if (result != SET_RESULT_OK) {
        PrintError(RefusalText(result, entry, opt.dTimeout));
        return EXIT_FAILED;
    }
    PrintLine(LoadStrId(123));
    if (opt.bNoVerify) return EXIT_DONE;
    // Flushed so the acceptance line is visible while the watch runs, which can last up to
    // dVerifySeconds.
    std::fflush(stdout);
    CChangeWatch watch(session);
    size_t i = watch.Add(entry.params, opt.dVerifySeconds);
    watch.Run();
    // A stop changes the outcome only if the camera had not yet been seen with its new settings. A
    // verified camera is still reported normally.
    if (StopSignal() != 0 && !watch.At(i).Verified())
        return ReportStop("the settings were accepted; the camera was not looked for again");
    PrintLine(VerifyLine(watch.At(i), opt.dVerifySeconds));
    // EXIT_NOT_VERIFIED keeps "accepted but not seen again" apart from a refusal, which is
    // EXIT_FAILED.
    return watch.At(i).Verified() ? EXIT_DONE : EXIT_NOT_VERIFIED;
}

// Checks the address options before anything is sent.
int CheckAddressOptions(const SetOptions& opt) {
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"--ip", &opt.ip},
        {"--mask", &opt.mask},
        {"--gateway", &opt.gateway},
        {"--dns1", &opt.dns1},
        {"--dns2", &opt.dns2}};
    for (const auto& [flag, value] : fields) {
        // An empty DNS text clears the field; every other value must be an address.
        bool bMayBeEmpty = std::strncmp(flag, "--dns", 5) == 0;
        if (value->has_value() && !(bMayBeEmpty && (*value)->empty()) && !IsIpv4(**value)) {
            PrintError(std::string(flag) + " needs an IPv4 address, not \"" + **value + "\"");
            return EXIT_USAGE;
        }
    }
    return EXIT_DONE;
}

void SetAddress(char (&field)[16], const std::optional<std::string>& value) {
    // An absent option leaves the 16-byte field as the camera reported it. A given value is
    // written with the field's size passed to SetOemField.
    if (value) SetOemField(field, sizeof field, zv::AnsiToWide(*value));
}

}  // namespace

// The index printed in both forms is the adapter's position in the list GetNetCardList returned. A
// failed listing exits before any output.
int CmdAdapters(bool bJson) {
    std::vector<NetCardEntry> cards;
    if (!CNetCardInfo().GetNetCardList(cards)) {
        PrintError("no network adapter");
        return EXIT_NO_ADAPTER;
    }
    if (bJson) {
        Json::Value arr(Json::arrayValue);
        for (size_t i = 0; i < cards.size(); ++i) {
            const NetCardEntry& c = cards[i];
            Json::Value v(Json::objectValue);
            v["index"] = static_cast<int>(i);
            v["description"] = Utf8Of(c.strDesc);
            v["mac"] = Utf8Of(c.strMac);
            v["ip"] = Utf8Of(c.strIP);
            v["mask"] = Utf8Of(c.strMask);
            v["gateway"] = Utf8Of(c.strGateway);
            v["dns1"] = Utf8Of(c.strDns1);
            v["dns2"] = Utf8Of(c.strDns2);
            arr.append(v);
        }
        std::cout << JsonText(arr) << "\n";
        return EXIT_DONE;
    }
    for (size_t i = 0; i < cards.size(); ++i) {
        const NetCardEntry& c = cards[i];
        wchar_t head[16];
        // The index is left-aligned in four columns so that the descriptions after short indexes
        // line up.
        std::swprintf(head, 16, L"%-4zu", i);
        PrintLine(head + c.strDesc);
        const std::pair<int, const std::wstring*> rows[] = {{145, &c.strMac},  {104, &c.strIP},
                                                            {105, &c.strMask}, {106, &c.strGateway},
                                                            {107, &c.strDns1}, {108, &c.strDns2}};
        // Each field is printed under its adapter as a string-table label padded to 16 columns,
        // then the value.
        for (const auto& [id, value] : rows) {
            std::wstring label = LoadStrId(id);
            PrintLine(L"    " + PadToColumns(label, 16) + *value);
        }
    }
    return EXIT_DONE;
}

int CmdSearch(const SearchOptions& opt) {
    BoundAdapter bound;
    if (int rc = ResolveAdapter(opt.adapter, bound)) return rc;
    CSearchSession session;
    if (int rc = SearchFor(session, bound, opt.dSeconds)) return rc;
    // Stopped before the list is read, so the table and the count describe the same finished
    // search.
    session.Stop();
    const std::vector<CameraEntry>& cams = session.List().Cameras();
    std::vector<CameraFlags> flags = FlagCameras(cams, FlagCard(bound));
    if (opt.bJson) {
        std::cout << JsonText(CamerasJson(cams, flags)) << "\n";
        return EXIT_DONE;
    }
    // Rows are numbered from 1, and flags[i] belongs to cams[i] because both come from the same
    // vector.
    for (size_t i = 0; i < cams.size(); ++i) {
        std::string line = TableLine(static_cast<int>(i) + 1, cams[i], flags[i]);
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    // The count goes to stderr so that stdout carries only the table.
    std::fprintf(stderr, "%s\n", zv::WideToOem(CountText(session.List().Count())).c_str());
    return EXIT_DONE;
}

// The target file comes as its own argument, and the format is checked before any search so that a
// bad --format costs no network time.
int CmdExport(const SearchOptions& opt, const std::string& strFile) {
    ExportFormat format;
    if (!ParseExportFormat(opt.strFormat, format)) {
        PrintError("--format must be txt, csv or json, not \"" + opt.strFormat + "\"");
        return EXIT_USAGE;
    }
    BoundAdapter bound;
    if (int rc = ResolveAdapter(opt.adapter, bound)) return rc;
    CSearchSession session;
    if (int rc = SearchFor(session, bound, opt.dSeconds)) return rc;
    session.Stop();
    // Any result other than EXPORT_OK or EXPORT_OPEN_FAILED is reported as a write failure. Both
    // failures give EXIT_FAILED.
    switch (ExportCameras(session.List(), strFile, format, FlagCard(bound))) {
        case EXPORT_OK:
            std::fprintf(stderr, "%s\n", zv::WideToOem(CountText(session.List().Count())).c_str());
            return EXIT_DONE;
        case EXPORT_OPEN_FAILED:
            PrintError("cannot create " + strFile);
            return EXIT_FAILED;
        default:
            PrintError("could not write " + strFile);
            return EXIT_FAILED;
    }
}

int CmdSet(const SetOptions& opt) {
    std::wstring strMac;
    if (!NormaliseMac(opt.strMac, strMac)) {
        PrintError("MAC must look like 00:1A:2B:3C:4D:5E, not \"" + opt.strMac + "\"");
        return EXIT_USAGE;
    }
    // The address options and the name are refused before the adapter is bound or a search starts.
    if (int rc = CheckAddressOptions(opt)) return rc;
    // The limit is counted in UTF-8 bytes after conversion from the command line's code page, and
    // szName must keep room for a terminating zero. If szName were 32 bytes, a 31-byte name would
    // pass and a 32-byte one would be refused.
    if (opt.name &&
        zv::WideToUtf8(zv::AnsiToWide(*opt.name)).size() >= sizeof(CameraParams::szName)) {
        PrintError("--name may have at most " + std::to_string(sizeof(CameraParams::szName) - 1) +
                   " bytes of UTF-8");
        return EXIT_USAGE;
    }
    BoundAdapter bound;
    if (int rc = ResolveAdapter(opt.adapter, bound)) return rc;
    CameraEntry entry{};
    // The account is read into a blank entry and kept in creds, because FindCamera then fills
    // entry with the camera's own parameters.
    if (int rc = ReadCredentials(opt, entry.params)) return rc;
    CameraParams creds = entry.params;
    CSearchSession session;
    if (int rc = FindCamera(session, bound, opt.dSeconds, strMac, entry)) return rc;
    CameraParams& p = entry.params;
    // The saved account is copied back over the user and password fields the search filled in.
    std::memcpy(p.szUser, creds.szUser, sizeof p.szUser);
    std::memcpy(p.szPwd, creds.szPwd, sizeof p.szPwd);
    if (opt.name) {
        // Cleared first so that no bytes of a longer old name remain after the new one is copied.
        std::memset(p.szName, 0, sizeof p.szName);
        zv::CopyUtf8ToField(p.szName, zv::WideToUtf8(zv::AnsiToWide(*opt.name)));
    }
    if (opt.port) p.nHttpPort = static_cast<uint16_t>(*opt.port);
    if (opt.dhcp) p.bDhcp = static_cast<int8_t>(*opt.dhcp);
    // Each address field changes only when its option was given, and each given value already
    // passed CheckAddressOptions.
    SetAddress(p.szIP, opt.ip);
    SetAddress(p.szMask, opt.mask);
    SetAddress(p.szGateway, opt.gateway);
    SetAddress(p.szDns1, opt.dns1);
    SetAddress(p.szDns2, opt.dns2);
    return SendAndWait(session, entry, opt);
}

int CmdOneKey(const SetOptions& opt) {
    std::wstring strMac;
    if (!NormaliseMac(opt.strMac, strMac)) {
        PrintError("MAC must look like 00:1A:2B:3C:4D:5E, not \"" + opt.strMac + "\"");
        return EXIT_USAGE;
    }
    BoundAdapter bound;
    if (int rc = ResolveAdapter(opt.adapter, bound)) return rc;
    // Without a listed adapter there is no mask, gateway or DNS server to build the plan from.
    if (!bound.bListed) {
        PrintError(L"no adapter has the address " + bound.strBindIP +
                   L"; One Key Set needs the adapter's mask, gateway and DNS servers");
        return EXIT_NO_ADAPTER;
    }
    CSearchSession session;
    CameraEntry entry{};
    if (int rc = FindCamera(session, bound, opt.dSeconds, strMac, entry)) return rc;
    // The rest of the search pass, so that the cameras it must not collide with are listed.
    session.Pump(1000);
    // An adapter whose mask gives no usable subnet leaves no range to pick a free address from.
    std::optional<AddressSpace> space = SpaceOf(bound.card);
    if (!space) {
        PrintError(L"adapter " + bound.card.strIP + L" has no usable subnet mask " +
                   bound.card.strMask);
        return EXIT_NO_ADAPTER;
    }
    // The listed cameras' addresses are marked as taken so that the plan cannot land on one. The
    // target camera is passed separately as the last argument.
    TakeCameraAddresses(*space, session.List().Cameras(), &entry);
    FreeOneKeyPlan free;
    // Only the failing codes named here stop the command. Any other code, including a successful
    // plan, falls through and prints the plan.
    switch (PlanFreeOneKeySet(entry, bound.card, *space, free)) {
        case ONEKEY_DHCP:
            PrintError(LoadStrId(151));
            return EXIT_FAILED;
        case ONEKEY_BAD_ADDRESS:
            PrintError(L"the adapter address " + bound.card.strIP + L" or the camera address " +
                       zv::AnsiToWide(zv::FieldText(entry.params.szIP)) +
                       L" is not a dotted IPv4 address");
            return EXIT_FAILED;
        case ONEKEY_NO_FREE_ADDRESS:
            PrintError(L"no free address in the subnet of " + bound.card.strIP);
            return EXIT_FAILED;
        default:
            break;
    }
    // bProposed means the address the rule gives is taken, so the next free one is offered and the
    // reason goes to stderr.
    if (free.bProposed)
        PrintError(free.strRuleIP + L" is in use by another camera, the PC or the gateway; " +
                   L"proposing the next free address " + free.plan.strIP);
    const OneKeyPlan& plan = free.plan;
    const std::pair<int, const std::wstring*> rows[] = {{104, &plan.strIP},
                                                        {105, &plan.strMask},
                                                        {106, &plan.strGateway},
                                                        {107, &plan.strDns1},
                                                        {108, &plan.strDns2}};
    for (const auto& [id, value] : rows) PrintLine(PadToColumns(LoadStrId(id), 16) + *value);
    // Flushed so that the plan is on screen before the confirmation.
    std::fflush(stdout);
    if (!opt.bYes && !ConfirmOneKey()) {
        PrintError("cancelled; nothing was sent");
        return EXIT_FAILED;
    }
    // The account is read only after confirmation, so a cancelled run never asks for a password.
    if (int rc = ReadCredentials(opt, entry.params)) return rc;
    // The plan's fields are written into the found camera's parameters. The account and the other
    // values the search reported stay in the request.
    ApplyOneKeyPlan(entry.params, plan);
    return SendAndWait(session, entry, opt);
}

/*
 * Holds the steps the commands share before they talk to a camera. It turns --bind or --adapter
 * into an address to bind and an adapter record. It starts the search session with a stop-signal
 * interrupt and pumps it either for a fixed time or until a given MAC answers. Failures are
 * printed here and returned as exit codes, with EXIT_DONE tested as zero by callers to mean go on.
 */
#include "cli/cli_common.h"

#include <cctype>
#include <cwchar>
#include <memory>

#include "base/number_text.h"
#include "base/socket_compat.h"
#include "base/text_conv.h"
#include "cli/stop_signals.h"
#include "i18n/string_table.h"

bool IsIpv4(const std::string& s) { return zv::ParseIpv4(s).has_value(); }

NetCardEntry FlagCard(const BoundAdapter& bound) {
    if (bound.bListed) return bound.card;
    NetCardEntry card;
    card.strIP = bound.strBindIP;
    return card;
}

int ResolveAdapter(const AdapterChoice& choice, BoundAdapter& out) {
    std::vector<NetCardEntry> cards;
    // --bind takes precedence over --adapter and succeeds even when no adapter lists the address;
    // bListed then stays false.
    if (!choice.strBind.empty()) {
        if (!IsIpv4(choice.strBind)) {
            PrintError("--bind needs an IPv4 address, not \"" + choice.strBind + "\"");
            return EXIT_USAGE;
        }
        out.strBindIP = zv::AnsiToWide(choice.strBind);
        // Any local address binds, loopback included, not only the listed adapters'.
        std::unique_ptr<IAdapterSource> every = MakePlatformAdapterSource(true);
        CNetCardInfo(*every).GetNetCardList(cards);
        // When the address appears more than once, a later match overwrites an earlier one, so the
        // last listed card wins.
        for (const NetCardEntry& c : cards)
            if (c.strIP == out.strBindIP) {
                out.card = c;
                out.bListed = true;
            }
        return EXIT_DONE;
    }
    if (!CNetCardInfo().GetNetCardList(cards)) {
        PrintError("no network adapter");
        return EXIT_NO_ADAPTER;
    }
    // Both a negative index and one past the end of the list are refused.
    if (choice.nAdapter < 0 || choice.nAdapter >= static_cast<int>(cards.size())) {
        PrintError("no adapter " + std::to_string(choice.nAdapter) + " (there are " +
                   std::to_string(cards.size()) + "; see zarvon-cli adapters)");
        return EXIT_NO_ADAPTER;
    }
    out.card = cards[choice.nAdapter];
    out.bListed = true;
    out.strBindIP = out.card.strIP;
    // A listed adapter may have no IPv4 address, and an empty bind address is refused.
    if (out.strBindIP.empty()) {
        PrintError(L"adapter " + std::to_wstring(choice.nAdapter) + L" (" + out.card.strDesc +
                   L") has no IPv4 address");
        return EXIT_NO_ADAPTER;
    }
    return EXIT_DONE;
}

uint32_t Millis(double dSeconds) {
    if (dSeconds <= 0) return 0;
    // Example: 2.5 s gives 2500 ms. Anything above a day is capped at 86400000 ms, which keeps the
    // result inside uint32_t.
    return dSeconds > 86400 ? 86400000u : static_cast<uint32_t>(dSeconds * 1000);
}

std::wstring SecondsText(double dSeconds) {
    wchar_t secs[32];
    // %g drops trailing zeros, so 10.0 prints as 10 and 2.5 as 2.5.
    std::swprintf(secs, 32, L"%g", dSeconds);
    return secs;
}

int StartSearch(CSearchSession& session, const BoundAdapter& bound) {
    session.SetInterrupt([] { return StopSignal() != 0; });
    if (session.Start(bound.strBindIP) == SEARCH_STARTED) return EXIT_DONE;
    PrintError(LoadStrId(119));
    return EXIT_FAILED;
}

bool NormaliseMac(const std::string& in, std::wstring& out) {
    // Requires exactly 17 characters: hex pairs with a colon at every third position. For example,
    // aa:bb:cc:dd:ee:0f becomes AA:BB:CC:DD:EE:0F, while dashes or a missing leading zero are
    // refused.
    if (in.size() != 17) return false;
    std::string up;
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (i % 3 == 2) {
            if (c != ':') return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    out = zv::AnsiToWide(up);
    return true;
}

namespace {

// A search whose socket could not be set up finds nothing: that, not an empty segment,
// is the reason to give.
bool ReportSetupFailure(const CSearchSession& session, const BoundAdapter& bound) {
    if (session.SetupFailures() == 0) return false;
    std::wstring text = LoadStrId(371);
    text.replace(text.find(L"%1"), 2, bound.strBindIP);
    PrintError(text);
    return true;
}

}  // namespace

int SearchFor(CSearchSession& session, const BoundAdapter& bound, double dSeconds) {
    if (int rc = StartSearch(session, bound)) return rc;
    session.Pump(Millis(dSeconds));
    if (StopSignal() != 0) return ReportStop("search aborted; nothing was printed or written");
    // A setup failure is blamed only when nothing was found; a partial list still counts as a
    // result.
    if (session.List().Count() == 0 && ReportSetupFailure(session, bound)) return EXIT_FAILED;
    // Send failures are always reported, but they fail the command only when the list is empty.
    if (session.SendFailures() > 0) {
        PrintError(LoadStrId(122));
        if (session.List().Count() == 0) return EXIT_FAILED;
    }
    return EXIT_DONE;
}

// Looks for the camera until it answers or the time is up.
int FindCamera(CSearchSession& session, const BoundAdapter& bound, double dSeconds,
               const std::wstring& strMac, CameraEntry& entry) {
    if (int rc = StartSearch(session, bound)) return rc;
    session.Pump(Millis(dSeconds), [&] { return session.LatestEntry(strMac, entry); });
    if (StopSignal() != 0) return ReportStop("search aborted; nothing was sent");
    // Pump's return is not used, so the list is asked again to tell an answer apart from a
    // time-out.
    if (session.LatestEntry(strMac, entry)) return EXIT_DONE;
    if (session.List().Count() == 0 && ReportSetupFailure(session, bound)) return EXIT_FAILED;
    PrintError(L"camera " + strMac + L" not found on " + bound.strBindIP);
    return EXIT_NOT_FOUND;
}

// What the commands of zarvon-cli share: binding to an adapter, reading a MAC text,
// running the search for a while or until a camera answers.
#pragma once
#include <cstdint>
#include <string>

#include "app/search_session.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/exit_codes.h"
#include "discovery/camera_types.h"
#include "netinfo/net_card_info.h"

// The adapter a command binds to. The address always; the interface's record when the
// address is one of this machine's (loopback included).
struct BoundAdapter {
    std::wstring strBindIP;
    bool bListed = false;
    NetCardEntry card;
};

bool IsIpv4(const std::string& s);
// The adapter the misplaced-camera flags are judged against: the listed adapter, or
// only the bound address (no subnet) for an address no adapter lists.
NetCardEntry FlagCard(const BoundAdapter& bound);
// --bind, or the chosen adapter's record and address; an exit code, EXIT_DONE when bound.
int ResolveAdapter(const AdapterChoice& choice, BoundAdapter& out);
// Seconds of an option as milliseconds, bounded to a day.
uint32_t Millis(double dSeconds);
// Seconds as a message shows them: "2.5", "10".
std::wstring SecondsText(double dSeconds);
// Starts the search on the bound address; prints string 119 when it cannot.
int StartSearch(CSearchSession& session, const BoundAdapter& bound);
// "aa:bb:cc:dd:ee:ff" in upper case; false when the text is not a colon-separated MAC.
bool NormaliseMac(const std::string& in, std::wstring& out);
// Runs the search for dSeconds; fails (after saying why) when the search could not bind
// or send and found nothing.
int SearchFor(CSearchSession& session, const BoundAdapter& bound, double dSeconds);
// Searches until the camera answers or dSeconds are up; EXIT_NOT_FOUND when it did not.
int FindCamera(CSearchSession& session, const BoundAdapter& bound, double dSeconds,
               const std::wstring& strMac, CameraEntry& entry);

// camsim: a fleet of simulated cameras (on loopback addresses, or with --iface on a
// network interface), answering the discovery protocol on UDP port 8600, by broadcast or
// unicast, and the camera CGI pages on each camera's own web server, optionally with a
// firmware catalogue server, until SIGINT/SIGTERM or --seconds. With --onvif, ONVIF devices
// beside them answer WS-Discovery Probes, announce themselves and say Bye at the end.
#include <arpa/inet.h>
#include <net/if.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "camsim/discovery_responder.h"
#include "camsim/fleet.h"
#include "iface_addresses.h"
#include "onvif_responder.h"
#include "web/catalogue_server.h"
#include "web/web_servers.h"

namespace {

// Set only by OnSignal on SIGINT or SIGTERM and polled by the wait loop at the end of main every
// 50 ms, so the process stops within about that long of a signal.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Simulated network cameras (discovery, web servers, firmware catalogue) and ONVIF "
        "devices (WS-Discovery, a web page each)"};
    // count cameras are made, numbered from first; with --count 0 the camera loop below does
    // nothing and only ONVIF devices, if any, run.
    size_t count = 5, first = 0;
    // The default base is also a marker: cameras keep the addresses MakeFleet gave them unless
    // --base is set to some other text or --same-address is given.
    std::string base = "127.0.10.1";
    std::string pwd = "123456";
    std::string bind = "0.0.0.0";
    std::string iface, mask, gateway, dns, mode = "mixed", dhcpNext;
    int port = DISCOVERY_CAMERA_PORT;
    // restartMs stays -1 unless --restart-ms is given, and any negative value leaves each camera's
    // restart time as MakeFleet set it.
    int delayMs = 0, spreadMs = 0, silent = 0, restartMs = -1;
    double seconds = 0;
    bool quiet = false, noWeb = false, unicast = false, sameAddress = false, ignoreSettings = false;
    std::string catalogue;
    std::string webFault = "none", catFault = "none", refusal;
    int webDelayMs = 100, readRate = 0;
    bool rawQuery = false, strictHost = false;
    // 0 means no --web-status was given; the 300 to 599 range check applies only to a value on the
    // command line.
    int webStatus = 0;
    camsim::ResponderFaults faults;
    size_t onvif = 0;
    std::string onvifBase = "127.0.30.1";
    uint16_t onvifPort = 80;
    app.add_option("--count", count, "number of cameras (0: none, e.g. with --onvif)")
        ->check(CLI::Range(0, 60000));
    app.add_option("--onvif", onvif,
                   "also this many ONVIF devices answering WS-Discovery Probes on UDP 3702, "
                   "with Hello at start and Bye at stop, numbered from --first")
        ->check(CLI::Range(0, 60000));
    app.add_option("--onvif-base", onvifBase, "address of the first ONVIF device (then counting up)");
    app.add_option("--onvif-port", onvifPort, "web port of every ONVIF device (its XAddrs)");
    app.add_option("--first", first,
                   "number of the first camera (MAC, UID, name): fleets with different "
                   "numbers never share a MAC");
    app.add_option("--base", base, "address of the first camera (then counting up)");
    app.add_flag("--same-address", sameAddress,
                 "every camera at --base, as a box of new cameras at their factory address");
    app.add_option("--mask", mask, "subnet mask of every camera");
    app.add_option("--gateway", gateway, "gateway of every camera");
    app.add_option("--dns", dns, "primary DNS server of every camera");
    app.add_option("--mode", mode, "network mode: mixed (every 4th DHCP), fixed or dhcp")
        ->check(CLI::IsMember({"mixed", "fixed", "dhcp"}));
    app.add_option("--dhcp-next", dhcpNext,
                   "camera i in DHCP mode comes back from a restart at this address + i "
                   "(default: its address with the second number raised)");
    app.add_option("--iface", iface,
                   "put every camera's address on this interface (root), so that the "
                   "segment reaches their web servers");
    app.add_flag("--unicast", unicast,
                 "answer the requester's address, not by broadcast to its port");
    app.add_option("--password", pwd, "password of every camera's admin account");
    app.add_option("--bind", bind, "address the responder listens on");
    app.add_option("--port", port, "discovery port")->check(CLI::Range(1, 65535));
    app.add_option("--delay-ms", delayMs, "every camera waits this long before answering");
    app.add_option("--spread-ms", spreadMs, "camera i waits a further i*spread/count ms");
    app.add_option("--silent", silent, "the last N cameras answer nothing");
    app.add_option("--restart-ms", restartMs, "how long a camera restarts after an upgrade");
    app.add_option("--seconds", seconds, "run this long, then exit (0: until a signal)");
    app.add_option("--foreign-magic", faults.foreignMagic,
                   "datagrams with a wrong magic per search");
    app.add_option("--unknown-command", faults.unknownCommand,
                   "datagrams with an unknown command per search");
    app.add_option("--short", faults.shortReplies, "40-byte search replies per search");
    app.add_option("--zero-length", faults.zeroLength, "empty datagrams per search");
    app.add_option("--garbage", faults.garbage, "random datagrams per search");
    app.add_flag("--quiet", quiet, "do not list the cameras and ONVIF devices nor log their answers");
    app.add_flag("--no-web", noWeb, "no camera web servers (discovery only)");
    app.add_flag("--ignore-settings", ignoreSettings,
                 "cameras answer settings requests with success and change nothing");
    app.add_option("--catalogue", catalogue,
                   "also serve the firmware catalogue on this address, port 808");
    // One table of names serves both --web-fault and --catalogue-fault; its keys, in the map's
    // sorted order, are the only values the IsMember checks accept, so the later kFaults.at
    // lookups always find their name.
    const std::map<std::string, int> kFaults = {{"none", camsim::kFaultNone},
                                                {"short", camsim::kFaultShortReply},
                                                {"no-length", camsim::kFaultNoLength},
                                                {"pauses", camsim::kFaultChunked},
                                                {"large", camsim::kFaultLargeBody},
                                                {"refuse", camsim::kFaultRefuse},
                                                {"silent", camsim::kFaultSilent},
                                                {"close-mid", camsim::kFaultCloseMidReply},
                                                {"split-head", camsim::kFaultSplitHead},
                                                {"lower-case", camsim::kFaultLowerCase},
                                                {"chunked", camsim::kFaultChunkedBody},
                                                {"drip", camsim::kFaultDrip},
                                                {"endless", camsim::kFaultEndless},
                                                {"reset", camsim::kFaultReset},
                                                {"empty", camsim::kFaultEmptyReply}};
    std::vector<std::string> faultNames;
    for (const auto& f : kFaults) faultNames.push_back(f.first);
    app.add_option("--web-fault", webFault, "how every camera web server answers")
        ->check(CLI::IsMember(faultNames));
    app.add_option("--catalogue-fault", catFault, "how the catalogue answers")
        ->check(CLI::IsMember(faultNames));
    app.add_option("--web-delay-ms", webDelayMs,
                   "pause between pieces, bytes or blocks of a faulty answer");
    app.add_option("--read-rate", readRate, "upload bytes a camera reads per second (0: at once)");
    app.add_option("--refusal", refusal, "answer to every upload and download order, refusing it");
    app.add_flag("--raw-query", rawQuery, "cameras take query values as sent, decoding nothing");
    app.add_flag("--strict-host", strictHost,
                 "web servers and the catalogue answer an HTTP/1.1 request without Host with 400");
    app.add_option("--web-status", webStatus,
                   "every camera page answers this HTTP status (e.g. 401, 403, 404, 500)")
        ->check(CLI::Range(300, 599));
    // On a parse error or --help, CLI11_PARSE returns from main with CLI11's exit code before
    // anything is made.
    CLI11_PARSE(app, argc, argv);

    std::vector<camsim::SimCamera> cams = camsim::MakeFleet(count, pwd, first);
    in_addr firstAddr{};
    // The base is parsed even when it is the default, so a malformed --base fails here with exit
    // code 2.
    if (inet_pton(AF_INET, base.c_str(), &firstAddr) != 1) {
        std::fprintf(stderr, "camsim: bad --base address %s\n", base.c_str());
        return 2;
    }
    unsigned ifindex = 0;
    // if_nametoindex returns 0 for an unknown interface name, which ends the run; ifindex 0
    // otherwise means no --iface.
    if (!iface.empty() && (ifindex = if_nametoindex(iface.c_str())) == 0) {
        std::fprintf(stderr, "camsim: no interface %s\n", iface.c_str());
        return 2;
    }
    camsim::Fleet fleet;
    // Only with --iface does the fleet get this callback, which adds the camera's address with its
    // own mask to the interface and only reports a failure; the run goes on.
    if (ifindex != 0)
        fleet.onAddress = [ifindex](const camsim::SimCamera& c) {
            if (!camsim::AddInterfaceAddress(ifindex, c.ip, c.mask))
                std::fprintf(stderr, "camsim: cannot put %s on the interface\n", c.ip.c_str());
        };
    for (size_t i = 0; i < cams.size(); ++i) {
        camsim::SimCamera& c = cams[i];
        c.ignoreSettings = ignoreSettings;
        if (base != "127.0.10.1" || sameAddress) {
            uint32_t step = sameAddress ? 0 : static_cast<uint32_t>(i);
            in_addr a{htonl(ntohl(firstAddr.s_addr) + step)};
            char buf[INET_ADDRSTRLEN];
            c.ip = inet_ntop(AF_INET, &a, buf, sizeof buf);
        }
        if (!mask.empty()) c.mask = mask;
        if (!gateway.empty()) c.gateway = gateway;
        if (!dns.empty()) c.dns1 = dns;
        // In mixed mode each camera keeps the DHCP setting MakeFleet chose; fixed and dhcp force
        // it for all.
        if (mode != "mixed") c.dhcp = mode == "dhcp";
        if (restartMs >= 0) c.restartMs = restartMs;
        in_addr next{};
        if (c.dhcp && inet_pton(AF_INET, dhcpNext.c_str(), &next) == 1) {
            in_addr a{htonl(ntohl(next.s_addr) + static_cast<uint32_t>(i))};
            char buf[INET_ADDRSTRLEN];
            c.dhcpNextIp = inet_ntop(AF_INET, &a, buf, sizeof buf);
        }
        // Delays spread linearly over the fleet: with 5 cameras, --delay-ms 20 and --spread-ms
        // 100, camera 3 waits 20 + 3*100/5 = 80 ms; the count test guards the division.
        c.replyDelayMs = delayMs + (count ? static_cast<int>(i * spreadMs / count) : 0);
        // The last --silent cameras go silent: with 5 cameras and --silent 2, camera 3 has 3+2 >=
        // 5 and is silent while camera 2 has 4 and answers.
        c.silent = i + static_cast<size_t>(silent) >= cams.size();
        c.webFault = kFaults.at(webFault);
        c.faultDelayMs = webDelayMs;
        c.readBytesPerSec = readRate;
        c.refusalText = refusal;
        c.decodesQuery = !rawQuery;
        c.strictHost = strictHost;
        c.httpStatus = webStatus;
        if (!quiet)
            std::printf("%-15s %02X:%02X:%02X:%02X:%02X:%02X %-20s %-12s port %u %s  %s\n",
                        c.ip.c_str(), c.mac[0], c.mac[1], c.mac[2], c.mac[3], c.mac[4], c.mac[5],
                        c.uid.c_str(), c.version.c_str(), c.httpPort, c.dhcp ? "DHCP " : "fixed",
                        c.name.c_str());
        // The address is recorded with the fleet while c is still valid; after the move into the
        // fleet the element left in cams is not used, though cams.size() still counts it for the
        // summary.
        fleet.NoteAddress(c);
        fleet.Add(std::move(c));
    }

    std::vector<camsim::OnvifDevice> devices =
        camsim::MakeOnvifDevices(onvif, first, onvifBase, onvifPort);
    // A device list shorter than asked is taken as a bad --onvif-base and ends the run with exit
    // code 2.
    if (devices.size() != onvif) {
        std::fprintf(stderr, "camsim: bad --onvif-base address %s\n", onvifBase.c_str());
        return 2;
    }
    for (const camsim::OnvifDevice& d : devices) {
        // ONVIF addresses go on the interface with the --mask text, which may be empty, not a
        // per-device mask; a failure is only reported.
        if (ifindex != 0 && !camsim::AddInterfaceAddress(ifindex, d.ip, mask))
            std::fprintf(stderr, "camsim: cannot put %s on the interface\n", d.ip.c_str());
        if (!quiet)
            std::printf("%-15s %s %s ONVIF %s  %s\n", d.ip.c_str(), d.mac.c_str(),
                        d.endpoint.c_str(), d.XAddrs().c_str(), d.name.c_str());
    }
    // The ONVIF responder is built even with --onvif 0, so the Stop and counters below work on it
    // in every run; it only starts when devices were asked for, on the --iface interface or else
    // on lo.
    camsim::OnvifResponder onvifSide(std::move(devices));
    onvifSide.SetLog(!quiet);
    if (onvif > 0 && !onvifSide.Start(ifindex != 0 ? ifindex : if_nametoindex("lo"))) {
        std::fprintf(stderr, "camsim: cannot answer WS-Discovery or serve the ONVIF pages\n");
        return 1;
    }

    // The discovery responder, the web servers and the catalogue all take the same fleet by
    // reference; the responder's settings requests change cameras in it.
    camsim::DiscoveryResponder responder(fleet);
    responder.SetFaults(faults);
    responder.SetUnicast(unicast);
    if (!responder.Start(bind, static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "camsim: cannot bind %s:%d\n", bind.c_str(), port);
        return 1;
    }
    camsim::WebServers web(fleet);
    if (!noWeb && !web.Start())
        std::fprintf(stderr, "camsim: some camera web servers could not start\n");
    // Constructed even without --catalogue, so the unconditional cat.Stop() below has an object;
    // it is only filled and started when an address was given.
    camsim::CatalogueServer cat(catalogue);
    if (!catalogue.empty()) {
        cat.AddFleet(fleet);
        cat.SetFault(kFaults.at(catFault), 3, webDelayMs);
        cat.SetRefusal(strictHost, 0);
        if (!cat.Start()) {
            std::fprintf(stderr, "camsim: cannot serve the catalogue on %s:808\n",
                         catalogue.c_str());
            return 1;
        }
    }
    // Handlers go in only after every server started, so a signal during start-up still takes its
    // default action.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (onvif > 0)
        std::printf("camsim: %zu ONVIF devices answering on port %u\n", onvif,
                    camsim::kWsDiscoveryPort);
    std::printf("camsim: %zu cameras answering on %s:%d by %s\n", cams.size(), bind.c_str(), port,
                unicast ? "unicast" : "broadcast");
    std::fflush(stdout);

    // Polling every 50 ms on the steady clock makes --seconds accurate to about 50 ms and
    // unaffected by wall-clock changes; 0 or a negative value runs until a signal.
    auto start = std::chrono::steady_clock::now();
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (seconds > 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(seconds))
            break;
    }
    // Every server is stopped before its counters are read, so the summary counts only finished
    // work; for the discovery responder Stop joins both its threads.
    cat.Stop();
    web.Stop();
    responder.Stop();
    onvifSide.Stop();
    if (onvif > 0)
        std::printf("camsim: %llu probes, %llu ProbeMatches sent, %llu ONVIF page requests\n",
                    static_cast<unsigned long long>(onvifSide.Probes()),
                    static_cast<unsigned long long>(onvifSide.MatchesSent()),
                    static_cast<unsigned long long>(onvifSide.PageRequests()));
    std::printf(
        "camsim: %llu searches, %llu settings requests, %llu replies sent, %llu send errors\n",
        static_cast<unsigned long long>(responder.SearchRequests()),
        static_cast<unsigned long long>(responder.SetRequests()),
        static_cast<unsigned long long>(responder.RepliesSent()),
        static_cast<unsigned long long>(responder.SendErrors()));
    return 0;
}

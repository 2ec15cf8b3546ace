// bench_wsd: figures of the WS-Discovery finder against camsim's ONVIF devices. Run it
// inside a private network namespace:
//   unshare -n sh -c 'ip link set lo up; bench_wsd [--segment tests/segment/segment.sh]'
//
// 1. Junk at port 3702 (on loopback, which the bench turns multicast on for): 100 devices
//    answer the finder's Probes while 20,000 datagrams a second go to the group and to the
//    finder's Probe port (random bytes, truncated XML, valid messages in the wrong place,
//    oversize). Printed: the finder thread's CPU per datagram read for ProbeMatches and
//    for each kind of junk, the datagrams dropped for a full buffer, and during a mixed
//    flood the devices found per round of Probes and the Hellos and Byes heard of devices
//    that come and go, against those expected.
// 2. 1,000 ONVIF devices answering one Probe beside 1,000 of our cameras answering one
//    search, on loopback and with --segment also on the simulated segment (the devices
//    behind the bridge in a host of their own, each answering from an address of its own).
//    Rounds alternate: our search alone, then our search with the finder started at the
//    same moment. Printed: the time until our last camera's reply reached the engine in
//    each, and how many ONVIF devices the finder found and when the last came. Our cameras
//    answer within 10 ms; --spread-ms 500 spreads them over the devices' 500 ms, so that
//    both streams arrive together all the way.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_watch.h"

int main(int argc, char** argv) {
    int rounds = 10;
    size_t onvif = 1000, cams = 1000;
    int spreadMs = 10;
    std::string segment;
    bool junk = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (a == "--onvif" && i + 1 < argc)
            onvif = static_cast<size_t>(std::atol(argv[++i]));
        else if (a == "--cameras" && i + 1 < argc)
            cams = static_cast<size_t>(std::atol(argv[++i]));
        else if (a == "--spread-ms" && i + 1 < argc)
            spreadMs = std::atoi(argv[++i]);
        else if (a == "--segment" && i + 1 < argc)
            segment = argv[++i];
        else if (a == "--no-junk")
            junk = false;
        else {
            std::printf(
                "usage: bench_wsd [--rounds R] [--onvif N] [--cameras N] [--spread-ms MS] "
                "[--no-junk] "
                "[--segment tests/segment/segment.sh]\n");
            return 2;
        }
    }
    if (rounds < 1 || onvif < 1 || cams < 1 || spreadMs < 0) return 2;
    if (junk) bench::BenchJunk(rounds);
    bench::BenchFleet(onvif, cams, spreadMs, rounds, "");
    if (!segment.empty()) bench::BenchFleet(onvif, cams, spreadMs, rounds, segment);
    return 0;
}

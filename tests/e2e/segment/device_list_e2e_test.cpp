// Every device of a mixed segment in one list: our cameras, camsim's ONVIF devices in hosts
// of their own, wsdd (a WS-Discovery responder written by others) and a printer that
// answers nothing but ARP; and ONVIF devices that leave (Bye) and come (Hello) while the
// CLI searches.
#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "segment_fixture.h"

namespace {

using namespace seg;

const std::string kPrinterIp = "10.0.0.10";
const std::string kWsddIp = "10.0.0.141";
const std::string kWsddName = "ZVSTORE";
const std::string kWsddUuid = "7a766473-7464-4000-8000-000000000141";
const std::string kLeaverIp = "10.0.0.131";  // the ONVIF host stopped and started again
const std::string kLeaverArgs = "--count 0 --onvif 1 --first 511 --onvif-port 8080";

struct Row {
    std::string ip;
    const char* kind;
    int port;
    std::string name;
};

class MixedSegment : public OnSegment {
protected:
    void SetUp() override {
        OnSegment::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Outcome wsdd = Shell("command -v wsdd");
        ASSERT_EQ(wsdd.code, 0) << "wsdd is missing: scripts/setup.sh installs it";
        AddHost("printer", kPrinterIp, "");
        AddHost("onvif1", "10.0.0.121", Camsim("--count 0 --onvif 3 --first 500", "10.0.0.121"));
        AddHost("onvif2", kLeaverIp, Camsim(kLeaverArgs, kLeaverIp));
        AddHost("wsdd", kWsddIp,
                "wsdd --interface eth0 --ipv4only --verbose --hostname " + kWsddName +
                    " --uuid " + kWsddUuid);
        for (const char* name : {"onvif1", "onvif2"}) ASSERT_TRUE(WaitLog(name, "ONVIF devices answering", 1));
        ASSERT_TRUE(WaitLog("wsdd", "joined multicast group", 1));
    }

    static std::string Camsim(const std::string& args, const std::string& base) {
        return "'" CAMSIM "' --iface eth0 --mask 255.255.255.0 --onvif-base " + base + " " + args;
    }
    void AddHost(const std::string& name, const std::string& ip, const std::string& cmd) {
        Outcome r = Shell("'" SEGMENT_SH "' add-host " + m_dir + " " + name + " " + ip + " " + cmd);
        ASSERT_EQ(r.code, 0) << r.out;
    }
    // Waits (up to 20 s) until DIR/name.log holds text at least `times` times.
    bool WaitLog(const std::string& name, const std::string& text, int times) {
        for (int i = 0; i < 400; ++i) {
            if (Count(name, text) >= times) return true;
            usleep(50000);
        }
        ADD_FAILURE() << name << " never logged " << text << " x" << times << ":\n" << Log(name);
        return false;
    }
    std::string Log(const std::string& name) { return ReadFile(m_dir + "/" + name + ".log"); }
    static std::string ReadFile(const std::string& path) {
        std::ifstream f(path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    int Count(const std::string& name, const std::string& text) {
        std::string log = Log(name);
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    // The ONVIF host that leaves: stopped by a signal (it says Bye), or started again in
    // its namespace (it says Hello); returns once it has done so.
    void StopLeaver() {
        Outcome r = Shell("kill -TERM $(cat " + m_dir + "/onvif2.pid)");
        ASSERT_EQ(r.code, 0) << r.out;
        ASSERT_TRUE(WaitLog("onvif2", "ONVIF page requests", ++m_stops));
    }
    void StartLeaver() {
        Outcome r = Shell("'" SEGMENT_SH "' exec " + m_dir + " onvif2 " + Camsim(kLeaverArgs, kLeaverIp) +
                          " >>" + m_dir + "/onvif2.log 2>&1 & echo $! >" + m_dir + "/onvif2.pid");
        ASSERT_EQ(r.code, 0) << r.out;
        ASSERT_TRUE(WaitLog("onvif2", "ONVIF devices answering", ++m_starts));
    }
    // What the CLI's search finishes with, by address (the box's cameras share one).
    std::multimap<std::string, Json::Value> Rows(const std::string& protocol, double seconds) {
        Outcome r = Cli("search --json --protocol " + protocol + " --seconds " +
                        std::to_string(seconds) + " --bind " + kPcIp);
        EXPECT_EQ(r.code, 0) << r.out;
        std::multimap<std::string, Json::Value> by;
        for (const Json::Value& c : Parse(r.out)) by.emplace(c["ip"].asString(), c);
        return by;
    }
    // The CLI's search runs in the background, its JSON written to DIR/search.json.
    void SearchInBackground(double seconds) {
        Outcome r = Shell("'" SEGMENT_SH "' exec-pc " + m_dir + " env -i LC_ALL=C.UTF-8 " + m_dir +
                          "/zarvon-cli search --json --protocol all --seconds " +
                          std::to_string(seconds) + " --bind " + kPcIp + " >" + m_dir +
                          "/search.json 2>&1 & echo $! >" + m_dir + "/search.pid");
        ASSERT_EQ(r.code, 0) << r.out;
    }
    std::multimap<std::string, Json::Value> BackgroundRows() {
        Outcome r = Shell("while kill -0 $(cat " + m_dir + "/search.pid) 2>/dev/null; do sleep 0.1; done");
        EXPECT_EQ(r.code, 0) << r.out;
        std::multimap<std::string, Json::Value> by;
        for (const Json::Value& c : Parse(ReadFile(m_dir + "/search.json")))
            by.emplace(c["ip"].asString(), c);
        return by;
    }

    int m_stops = 0;
    int m_starts = 1;  // the start by add-host
};

TEST_F(MixedSegment, OneListOfOurCamerasOnvifDevicesAndAnnouncedDevices) {
    const Row kDevices[] = {
        {"10.0.0.121", "onvif", 80, "Gate Dome 501"},
        {"10.0.0.122", "onvif", 80, "Dock Camera 502"},
        {"10.0.0.123", "onvif", 80, "Hall Bullet 503"},
        {kLeaverIp, "onvif", 8080, "Dock Camera 512"},  // the fourth envelope style
        // wsdd announces no scopes: its host name comes only with its metadata, which a
        // search does not fetch. Its ProbeMatch carries no XAddrs either: the port is known
        // by resolving its endpoint.
        {kWsddIp, "device", 5357, ""},
    };
    std::vector<std::string> ours = kInside;
    ours.insert(ours.end(), kOutside.begin(), kOutside.end());
    ours.insert(ours.end(), 3, kBoxIp);

    // Each protocol alone lists its part only. These come first: by the third search wsdd's
    // Hello (repeated for a second or two after its start) is long over, so it is listed
    // from what it answers to a probe.
    std::multimap<std::string, Json::Value> vendor = Rows("vendor", 2.5);
    EXPECT_EQ(vendor.size(), ours.size());
    for (const auto& [ip, row] : vendor) EXPECT_EQ(row["kind"].asString(), "vendor") << ip;
    std::multimap<std::string, Json::Value> wsd = Rows("wsd", 2.5);
    EXPECT_EQ(wsd.size(), std::size(kDevices));
    for (const Row& want : kDevices) EXPECT_EQ(wsd.count(want.ip), 1u) << want.ip;

    std::multimap<std::string, Json::Value> all = Rows("all", 3);
    for (const Row& want : kDevices) {
        SCOPED_TRACE(want.ip);
        EXPECT_EQ(all.count(want.ip), 1u);
        if (all.count(want.ip) != 1) continue;
        const Json::Value& got = all.find(want.ip)->second;
        EXPECT_EQ(got["kind"].asString(), want.kind);
        EXPECT_EQ(got["port"].asInt(), want.port);
        EXPECT_EQ(got["name"].asString(), want.name);
    }
    for (const std::string& ip : ours) {
        SCOPED_TRACE(ip);
        EXPECT_EQ(all.count(ip), ip == kBoxIp ? 3u : 1u);
        auto [from, to] = all.equal_range(ip);
        for (auto it = from; it != to; ++it) EXPECT_EQ(it->second["kind"].asString(), "vendor");
    }
    EXPECT_EQ(all.count(kPrinterIp), 0u);  // it answers no discovery at all
    EXPECT_EQ(all.size(), ours.size() + std::size(kDevices));

    // Nothing of ours reached the ONVIF devices but discovery: no settings request, no page.
    StopLeaver();
    EXPECT_NE(Log("onvif2").find(", 0 settings requests"), std::string::npos) << Log("onvif2");
    EXPECT_NE(Log("onvif2").find(", 0 ONVIF page requests"), std::string::npos) << Log("onvif2");
}

TEST_F(MixedSegment, ByeRemovesTheRowAtOnceAndHelloBringsItBackBeforeTheNextProbe) {
    // A search shorter than the probe period (10 s) and than pruning (two probes): only
    // the Bye can take the row away.
    const std::string leaverAnswer = "ProbeMatches from " + kLeaverIp + " to " + kPcIp;
    const std::string otherAnswer = "ProbeMatches from 10.0.0.121 to " + kPcIp;
    SearchInBackground(7);
    // The leaver answered this search's first probe ...
    ASSERT_TRUE(WaitLog("onvif2", leaverAnswer, 1));
    StopLeaver();  // ... and said Bye
    std::multimap<std::string, Json::Value> rows = BackgroundRows();
    EXPECT_EQ(rows.count(kLeaverIp), 0u);
    EXPECT_EQ(rows.count("10.0.0.121"), 1u);  // the others stay
    EXPECT_EQ(rows.count(kWsddIp), 1u);

    // Absent at the first probe, then Hello: listed before any further probe.
    const int probesBefore = Count("onvif1", otherAnswer);
    const int leaverAnswers = Count("onvif2", leaverAnswer);
    SearchInBackground(7);
    ASSERT_TRUE(WaitLog("onvif1", otherAnswer, probesBefore + 1));
    StartLeaver();
    rows = BackgroundRows();
    ASSERT_EQ(rows.count(kLeaverIp), 1u);
    EXPECT_EQ(rows.find(kLeaverIp)->second["kind"].asString(), "onvif");
    EXPECT_EQ(rows.find(kLeaverIp)->second["port"].asInt(), 8080);
    // It came by its Hello alone: no probe of this search reached it.
    EXPECT_EQ(Count("onvif2", leaverAnswer), leaverAnswers);
}

}  // namespace

// The simulated segment (tests/segment/segment.sh) for zarvon-cli's end-to-end tests: where
// the script puts what, a shell runner, and a fixture that builds a fresh segment per test
// inside the test's private namespace and runs the CLI on the PC.
#pragma once
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace seg {

// What the segment script puts where (see its header).
const std::string kPcIp = "10.0.0.5";
const std::string kOtherPcIp = "10.1.0.5";
const std::vector<std::string> kInside = {"10.0.0.101", "10.0.0.102", "10.0.0.103",
                                          "10.0.0.104", "10.0.0.105", "10.0.0.106"};
const std::vector<std::string> kOutside = {"172.20.0.11", "172.20.0.12"};
const std::string kBoxIp = "192.168.1.10";
const std::vector<std::string> kBoxMacs = {"02:5A:56:00:00:C8", "02:5A:56:00:00:C9",
                                           "02:5A:56:00:00:CA"};
const std::string kFixedInsideMac = "02:5A:56:00:00:00";  // at 10.0.0.101
const std::string kDhcpInsideMac = "02:5A:56:00:00:03";   // at 10.0.0.104
const std::string kOutsideMac = "02:5A:56:00:00:64";      // at 172.20.0.11

struct Outcome {
    int code = -1;
    std::string out;
};

// Runs a shell command line; its output (stdout and stderr) and exit code.
inline Outcome Shell(const std::string& cmd) {
    Outcome r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline Json::Value Parse(const std::string& text) {
    Json::Value v;
    std::istringstream in(text);
    Json::CharReaderBuilder b;
    std::string errs;
    if (!Json::parseFromStream(b, in, &v, &errs)) ADD_FAILURE() << errs << "\n" << text;
    return v;
}

class OnSegment : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to build the segment";
        char tmpl[] = "/tmp/zvseg.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        Outcome up = Shell("CAMSIM_RESTART_MS=300 CATALOGUE_HOST='" + std::string(CATALOGUE_HOST) +
                           "' '" SEGMENT_SH "' up " + m_dir + " '" CAMSIM "'");
        m_up = up.code == 0;
        ASSERT_TRUE(m_up) << up.out;
        // An ordinary user cannot reach the build inside root's home; the CLI is run from
        // a copy in a folder anyone may enter, as an installed program would be.
        Outcome copy = Shell("chmod 0755 " + m_dir + " && install -m 0755 '" ZARVON_CLI "' " +
                             m_dir + "/zarvon-cli");
        ASSERT_EQ(copy.code, 0) << copy.out;
    }
    void TearDown() override {
        if (m_up) Shell("'" SEGMENT_SH "' down " + m_dir);
        if (!m_dir.empty()) Shell("rm -rf '" + m_dir + "'");
    }
    // zarvon-cli on the PC, with the password in its environment; as root, or as an
    // ordinary user without any capability.
    Outcome Cli(const std::string& args, bool bOrdinaryUser = false) {
        std::string user = bOrdinaryUser ? " setpriv --reuid=65534 --regid=65534 --clear-groups "
                                           "--inh-caps=-all --bounding-set=-all"
                                         : "";
        return Shell("'" SEGMENT_SH "' exec-pc " + m_dir + user +
                     " env -i LC_ALL=C.UTF-8 ZARVON_PASSWORD=123456 " + m_dir + "/zarvon-cli " +
                     args);
    }
    // The cameras a JSON search lists, by MAC; where is --bind ADDRESS, or empty for the
    // default adapter.
    std::map<std::string, Json::Value> Search(const std::string& where,
                                              bool bOrdinaryUser = false) {
        Outcome r = Cli("search --json --seconds 2.5 " + where, bOrdinaryUser);
        EXPECT_EQ(r.code, 0) << r.out;
        std::map<std::string, Json::Value> by;
        for (const Json::Value& c : Parse(r.out)) by[c["mac"].asString()] = c;
        return by;
    }
    static std::vector<std::string> Ips(const std::map<std::string, Json::Value>& by) {
        std::vector<std::string> v;
        for (const auto& [mac, c] : by) v.push_back(c["ip"].asString());
        std::sort(v.begin(), v.end());
        return v;
    }

    // One more camsim in namespace ns ("cams" or "box") with the given arguments, written to
    // DIR/name.log; returns once its cameras answer. The segment's down stops it too.
    void StartMoreCameras(const std::string& ns, const std::string& name, const std::string& args) {
        const std::string log = m_dir + "/" + name + ".log";
        Outcome r = Shell("'" SEGMENT_SH "' exec " + m_dir + " " + ns +
                          " '" CAMSIM "' --quiet --iface eth0 --mask 255.255.255.0 " + args + " >" +
                          log + " 2>&1 & echo $! >" + m_dir + "/" + name +
                          ".pid; for i in $(seq 400); do grep -qs 'cameras answering' " + log +
                          " && exit 0; sleep 0.05; done; cat " + log + "; exit 1");
        ASSERT_EQ(r.code, 0) << r.out;
    }

    // A value of the segment's segment.env.
    std::string EnvValue(const std::string& key) {
        std::ifstream env(m_dir + "/segment.env");
        for (std::string line; std::getline(env, line);)
            if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
        return "";
    }

    std::string m_dir;
    bool m_up = false;
};

}  // namespace seg

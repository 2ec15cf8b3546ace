// camsim's ONVIF devices as a WS-Discovery client on loopback sees them: which Probes they
// answer, with what, from where; their Hello and Bye; their web pages. Replies are read
// with expat by namespace URI, so each device's envelope style must be sound XML.
#include <arpa/inet.h>
#include <expat.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "onvif_probe.h"
#include "onvif_responder.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
// Namespace URIs used as the left half of the namespace|local keys that Read produces.
const std::string kWsa = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
const std::string kWsd = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
// The web port every device reports in XAddrs; replies are checked against it.
constexpr uint16_t kWebPort = 18080;

// The text of every element of a message by "namespace|local name" (the last one wins),
// and its AppSequence attributes; empty when the XML is not well-formed.
struct Message {
    // Keyed by namespace URI, a bar, then local name; a repeated element keeps the last text.
    std::map<std::string, std::string> text;
    std::map<std::string, std::string> seq;  // InstanceId, MessageNumber
    std::string from;                        // source address
    std::string Get(const std::string& ns, const char* local) const {
        auto it = text.find(ns + "|" + local);
        return it == text.end() ? "" : it->second;
    }
};

// Expat with namespace processing and separator '|' names each element as URI|local. The start
// handler pushes the name and clears the buffer, the end handler stores the buffer under the
// innermost open name, so an element with children keeps only the text after its last child.
Message Read(const std::string& xml) {
    struct Ctx {
        Message m;
        std::vector<std::string> open;
        std::string buf;
    } c;
    XML_Parser p = XML_ParserCreateNS(nullptr, '|');
    XML_SetUserData(p, &c);
    XML_SetElementHandler(
        p,
        [](void* u, const XML_Char* name, const XML_Char** attrs) {
            auto& c = *static_cast<Ctx*>(u);
            c.open.push_back(name);
            c.buf.clear();
            // Attributes come as name/value pairs ending in a null; AppSequence's are unprefixed,
            // so they are stored under plain names such as InstanceId.
            if (kWsd + "|AppSequence" == name)
                for (size_t i = 0; attrs[i]; i += 2) c.m.seq[attrs[i]] = attrs[i + 1];
        },
        [](void* u, const XML_Char*) {
            auto& c = *static_cast<Ctx*>(u);
            c.m.text[c.open.back()] = c.buf;
            c.open.pop_back();
            c.buf.clear();
        });
    XML_SetCharacterDataHandler(p, [](void* u, const XML_Char* s, int n) {
        static_cast<Ctx*>(u)->buf.append(s, static_cast<size_t>(n));
    });
    // The whole datagram is parsed in one final call; a parse failure fails the test and yields an
    // empty Message.
    bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(p);
    EXPECT_TRUE(ok) << xml;
    return ok ? c.m : Message{};
}

// Strips spaces, tabs, CR and LF from both ends; an all-whitespace string gives "".
std::string Trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// A SOAP 1.2 envelope with WS-Addressing Action, MessageID and To headers and prefixes e, w, d;
// extra adds attributes to the Envelope start tag.
std::string Probe(const std::string& id, const std::string& body, const std::string& extra = "") {
    return "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:w=\"" + kWsa + "\" xmlns:d=\"" + kWsd + "\"" + extra + "><e:Header>"
           "<w:Action>" + kWsd + "/Probe</w:Action><w:MessageID>" + id + "</w:MessageID>"
           "<w:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</w:To></e:Header><e:Body>" +
           body + "</e:Body></e:Envelope>";
}

// A socket on loopback that sends to the group and hears what comes back or, joined to
// the group at the WS-Discovery port, what devices announce.
class Client {
public:
    // Multicast is sent out of loopback by interface index. A plain client binds port 0 to get an
    // ephemeral port; a group listener binds the discovery port and joins the group on lo.
    // SO_REUSEADDR lets it bind a port other sockets also hold with that option.
    explicit Client(bool bListenToGroup) {
        m_sock = socket(AF_INET, SOCK_DGRAM, 0);
        int one = 1;
        setsockopt(m_sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ip_mreqn lo{};
        lo.imr_ifindex = static_cast<int>(if_nametoindex("lo"));
        setsockopt(m_sock, IPPROTO_IP, IP_MULTICAST_IF, &lo, sizeof lo);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        if (bListenToGroup) {
            a.sin_port = htons(camsim::kWsDiscoveryPort);
            lo.imr_multiaddr.s_addr = inet_addr(camsim::kWsDiscoveryGroup);
            setsockopt(m_sock, IPPROTO_IP, IP_ADD_MEMBERSHIP, &lo, sizeof lo);
        }
        bind(m_sock, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~Client() { close(m_sock); }
    // Sends to the group unless given another address, which makes a directed unicast Probe.
    void Send(const std::string& text, const char* to = camsim::kWsDiscoveryGroup) {
        sockaddr_in g{};
        g.sin_family = AF_INET;
        g.sin_port = htons(camsim::kWsDiscoveryPort);
        g.sin_addr.s_addr = inet_addr(to);
        sendto(m_sock, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&g), sizeof g);
    }
    // Messages until `want` have come (0: any number) and then the line stayed quiet for
    // quietMs, or 5 s have passed.
    std::vector<Message> Collect(size_t want, int quietMs) {
        std::vector<Message> out;
        auto end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end) {
            pollfd f{m_sock, POLLIN, 0};
            // Until `want` messages have come, polls in 200 ms steps and keeps waiting; after
            // that, or with want 0, one quiet poll of quietMs ends the loop. For example, want 4
            // and quietMs 300 return 300 ms after the fourth Hello at the earliest.
            int wait = want != 0 && out.size() < want ? 200 : quietMs;
            if (poll(&f, 1, wait) <= 0) {
                if (want == 0 || out.size() >= want) break;
                continue;
            }
            // 64 KiB holds any UDP datagram whole.
            char buf[65536];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = recvfrom(m_sock, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0) continue;
            // A datagram that is not well-formed still counts, as an empty Message with only its
            // source filled in.
            out.push_back(Read(std::string(buf, static_cast<size_t>(n))));
            out.back().from = inet_ntoa(from.sin_addr);
        }
        return out;
    }

private:
    int m_sock = -1;
};

// The body of an HTTP GET of / at ip:port ("" when it could not be had).
std::string FetchPage(const std::string& ip, uint16_t port) {
    // HTTP/1.0, so the server closes after replying and recv runs to end of stream; the reply
    // includes the status line and headers. The socket is closed whether or not connect worked.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = inet_addr(ip.c_str());
    std::string reply;
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        std::string req = "GET / HTTP/1.0\r\nHost: " + ip + "\r\n\r\n";
        send(s, req.data(), req.size(), 0);
        char buf[4096];
        for (ssize_t n; (n = recv(s, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<size_t>(n));
    }
    close(s);
    return reply;
}

constexpr size_t kDevices = 4;  // one of each envelope style

class OnvifDevices : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_NAMESPACE();
        // The factory must produce exactly kDevices devices for the per-device counts below.
        ASSERT_EQ(m_devices.Devices().size(), kDevices);
    }
    void Start() { ASSERT_TRUE(m_devices.Start(if_nametoindex("lo"))); }
    camsim::OnvifResponder m_devices{camsim::MakeOnvifDevices(kDevices, 0, "127.0.30.1", kWebPort)};
};

// Each probe is paired with how many devices must answer: every device for untyped, NVT or
// Device-typed probes, one for a full name scope, none for rebound or undeclared prefixes, a
// foreign type, a half scope segment, a non-Probe, a DOCTYPE or a truncated message.
TEST_F(OnvifDevices, AnswerTheProbesThatAskForThemEachFromItsOwnAddress) {
    Start();
    const std::string nvt = "<d:Probe><d:Types xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
                            "dn:NetworkVideoTransmitter</d:Types></d:Probe>";
    const struct {
        std::string id;
        std::string probe;
        size_t answers;
    } kCases[] = {
        {"urn:uuid:a-nvt", Probe("urn:uuid:a-nvt", nvt), kDevices},
        {"urn:uuid:b-no-types", Probe("urn:uuid:b-no-types", "<d:Probe/>"), kDevices},
        // Default namespace for the type, spaces around, both types at once.
        {"urn:uuid:c-both",
         Probe("urn:uuid:c-both",
               "<d:Probe><d:Types xmlns=\"http://www.onvif.org/ver10/device/wsdl\" "
               "xmlns:n=\"http://www.onvif.org/ver10/network/wsdl\">\n  Device n:NetworkVideoTransmitter "
               "</d:Types></d:Probe>"),
         kDevices},
        // The same prefix bound to another namespace deeper down.
        {"urn:uuid:d-rebound",
         Probe("urn:uuid:d-rebound",
               "<d:Probe xmlns:x=\"http://www.onvif.org/ver10/device/wsdl\"><d:Types "
               "xmlns:x=\"http://example.com/printer\">x:Device</d:Types></d:Probe>"),
         0},
        {"urn:uuid:e-devprof",
         Probe("urn:uuid:e-devprof",
               "<d:Probe><d:Types xmlns:p=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\">"
               "p:Device</d:Types></d:Probe>"),
         0},
        {"urn:uuid:f-name",
         Probe("urn:uuid:f-name",
               "<d:Probe><d:Scopes>onvif://www.onvif.org/name/Dock%20Camera%202</d:Scopes></d:Probe>"),
         1},
        {"urn:uuid:g-half-segment",
         Probe("urn:uuid:g-half-segment",
               "<d:Probe><d:Scopes>onvif://www.onvif.org/name/Dock</d:Scopes></d:Probe>"),
         0},
        {"urn:uuid:h-undeclared", Probe("urn:uuid:h-undeclared", "<d:Probe><d:Types>q:Device</d:Types></d:Probe>"), 0},
        {"urn:uuid:i-not-probe", Probe("urn:uuid:i-not-probe", "<d:Resolve/>"), 0},
        {"urn:uuid:j-doctype",
         "<!DOCTYPE e [<!ENTITY x \"y\">]>" + Probe("urn:uuid:j-doctype", "<d:Probe/>"), 0},
        {"urn:uuid:k-cut", Probe("urn:uuid:k-cut", "<d:Probe/>").substr(0, 300), 0},
    };
    // All probes leave back to back from one socket; collection stops once the line has been quiet
    // for twice camsim's longest reply delay.
    Client client(false);
    for (const auto& c : kCases) client.Send(c.probe);
    std::map<std::string, std::vector<Message>> byProbe;
    for (Message& m : client.Collect(0, 2 * camsim::kAppMaxDelayMs))
        byProbe[Trimmed(m.Get(kWsa, "RelatesTo"))].push_back(m);
    // Exactly the four probes expected to be answered (a, b, c, f) appear.
    EXPECT_EQ(byProbe.size(), 4u);  // the four answered, nothing relates to another ID

    for (const auto& c : kCases) {
        SCOPED_TRACE(c.id);
        // operator[] adds an empty list for unanswered IDs, which is why the size was checked
        // before this loop.
        const std::vector<Message>& got = byProbe[c.id];
        ASSERT_EQ(got.size(), c.answers);
        std::set<std::string> endpoints;
        for (const Message& m : got) {
            EXPECT_EQ(Trimmed(m.Get(kWsa, "Action")), kWsd + "/ProbeMatches");
            const std::string xaddrs = Trimmed(m.Get(kWsd, "XAddrs"));
            // XAddrs must name the address the reply came from, so each device answers from its
            // own address.
            EXPECT_EQ(xaddrs, "http://" + m.from + ":" + std::to_string(kWebPort) +
                                  "/onvif/device_service");
            EXPECT_NE(m.Get(kWsd, "Types").find(":NetworkVideoTransmitter"), std::string::npos);
            endpoints.insert(Trimmed(m.Get(kWsa, "Address")));
        }
        // Distinct endpoint addresses equal the answer count: no device answers one probe twice.
        EXPECT_EQ(endpoints.size(), c.answers);  // each device once
    }
    // Each device's web page names it.
    for (const camsim::OnvifDevice& d : m_devices.Devices()) {
        std::string page = FetchPage(d.ip, d.port);
        EXPECT_NE(page.find("200 OK"), std::string::npos) << page;
        EXPECT_NE(page.find("<title>" + d.name + "</title>"), std::string::npos) << page;
    }
}

TEST_F(OnvifDevices, ProbeSentToOneDeviceIsAnsweredByThatDeviceAlone) {
    Start();
    Client client(false);
    client.Send(Probe("urn:uuid:directed", "<d:Probe/>"), "127.0.30.3");
    std::vector<Message> got = client.Collect(0, 2 * camsim::kAppMaxDelayMs);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, "127.0.30.3");
    EXPECT_EQ(Trimmed(got[0].Get(kWsa, "RelatesTo")), "urn:uuid:directed");
}

TEST_F(OnvifDevices, HelloAtStartAndByeAtStopToTheGroup) {
    // The group listener exists before Start so that the Hellos sent at start are not missed.
    Client group(true);
    Start();
    std::vector<Message> hellos = group.Collect(kDevices, 300);
    // Stopping is what sends the Byes collected next.
    m_devices.Stop();
    std::vector<Message> byes = group.Collect(kDevices, 300);
    ASSERT_EQ(hellos.size(), kDevices);
    ASSERT_EQ(byes.size(), kDevices);

    std::map<std::string, Message> helloOf;
    for (const Message& m : hellos) {
        EXPECT_EQ(Trimmed(m.Get(kWsa, "Action")), kWsd + "/Hello");
        EXPECT_EQ(Trimmed(m.Get(kWsa, "To")), "urn:schemas-xmlsoap-org:ws:2005:04:discovery");
        EXPECT_EQ(Trimmed(m.Get(kWsd, "XAddrs")),
                  "http://" + m.from + ":" + std::to_string(kWebPort) + "/onvif/device_service");
        EXPECT_NE(m.Get(kWsd, "Scopes").find("onvif://www.onvif.org/name/"), std::string::npos);
        // Hellos keyed by endpoint address so each Bye can be matched to its device's Hello.
        helloOf[Trimmed(m.Get(kWsa, "Address"))] = m;
    }
    ASSERT_EQ(helloOf.size(), kDevices);
    for (const Message& m : byes) {
        SCOPED_TRACE(m.from);
        EXPECT_EQ(Trimmed(m.Get(kWsa, "Action")), kWsd + "/Bye");
        auto it = helloOf.find(Trimmed(m.Get(kWsa, "Address")));
        ASSERT_NE(it, helloOf.end());
        EXPECT_EQ(m.from, it->second.from);
        // The same instance, a later message: a client orders them by AppSequence.
        EXPECT_EQ(m.seq.at("InstanceId"), it->second.seq.at("InstanceId"));
        // Message numbers are compared as integers, not as text, so that for example 10 counts as
        // later than 9.
        EXPECT_GT(std::stoul(m.seq.at("MessageNumber")), std::stoul(it->second.seq.at("MessageNumber")));
    }
}

}  // namespace

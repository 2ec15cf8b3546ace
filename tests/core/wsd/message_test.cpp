// The WS-Discovery parser against messages shaped as devices send them: every prefix
// style, envelopes with and without declaration, unknown headers, two matches, encoded
// scopes, IPv6 XAddrs first; and against what must be refused.
#include <gtest/gtest.h>

#include <string>

#include "wsd/wsd_message.h"
#include "wsd/wsd_text.h"

using namespace zv::wsd;

namespace {

// Passes the string's bytes and its size, so the parser is bounded by the length and never relies
// on a terminator; the return value is the parser's verdict and m holds what it read.
bool Parse(const std::string& s, WsdMessage& m) {
    return ParseWsdMessage(reinterpret_cast<const uint8_t*>(s.data()), s.size(), m);
}

// An ONVIF camera's answer: d:/wsa:/dn:/tds: prefixes, XML declaration, IPv6 XAddr first.
const char* kCameraMatch = R"(<?xml version="1.0" encoding="UTF-8"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope" xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing" xmlns:d="http://schemas.xmlsoap.org/ws/2005/04/discovery" xmlns:dn="http://www.onvif.org/ver10/network/wsdl" xmlns:tds="http://www.onvif.org/ver10/device/wsdl">
  <SOAP-ENV:Header>
    <wsa:MessageID>uuid:1b2f0c1e-0000-4000-8000-00aabbccdd01</wsa:MessageID>
    <wsa:RelatesTo>urn:uuid:11111111-2222-4333-8444-555555555555</wsa:RelatesTo>
    <wsa:To SOAP-ENV:mustUnderstand="true">http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>
    <wsa:Action SOAP-ENV:mustUnderstand="true">http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>
  </SOAP-ENV:Header>
  <SOAP-ENV:Body>
    <d:ProbeMatches>
      <d:ProbeMatch>
        <wsa:EndpointReference><wsa:Address>urn:uuid:1b2f0c1e-0000-4000-8000-00aabbccdd01</wsa:Address></wsa:EndpointReference>
        <d:Types>dn:NetworkVideoTransmitter tds:Device</d:Types>
        <d:Scopes>onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/Profile/Streaming onvif://www.onvif.org/name/Lobby%20Cam%20%E6%A5%BC onvif://www.onvif.org/hardware/IPC-B2 onvif://www.onvif.org/location/country/poland onvif://www.onvif.org/MAC/00:AA:BB:CC:DD:01</d:Scopes>
        <d:XAddrs>http://[fe80::2aa:bbff:fecc:dd01]/onvif/device_service http://192.168.1.64:8080/onvif/device_service</d:XAddrs>
        <d:MetadataVersion>10</d:MetadataVersion>
      </d:ProbeMatch>
    </d:ProbeMatches>
  </SOAP-ENV:Body>
</SOAP-ENV:Envelope>)";

// No prefixes at all (default namespaces declared where used), no declaration, two matches.
const char* kTwoMatchesDefaultNs =
    R"(<Envelope xmlns="http://www.w3.org/2003/05/soap-envelope"><Header><RelatesTo xmlns="http://schemas.xmlsoap.org/ws/2004/08/addressing">urn:uuid:r</RelatesTo></Header><Body>)"
    R"(<ProbeMatches xmlns="http://schemas.xmlsoap.org/ws/2005/04/discovery">)"
    R"(<ProbeMatch><EndpointReference xmlns="http://schemas.xmlsoap.org/ws/2004/08/addressing"><Address> urn:uuid:a </Address></EndpointReference>)"
    R"(<Types xmlns:x="http://www.onvif.org/ver10/network/wsdl">x:NetworkVideoTransmitter</Types><XAddrs>http://10.0.0.5/onvif</XAddrs></ProbeMatch>)"
    R"(<ProbeMatch><EndpointReference xmlns="http://schemas.xmlsoap.org/ws/2004/08/addressing"><Address>urn:uuid:b</Address></EndpointReference>)"
    R"(<q:Types xmlns:q="http://schemas.xmlsoap.org/ws/2005/04/discovery" xmlns="http://www.onvif.org/ver10/device/wsdl">Device</q:Types><MetadataVersion>99999999999</MetadataVersion></ProbeMatch>)"
    R"(</ProbeMatches></Body></Envelope>)";

// A PC announcing itself: wsd:/wsx: prefixes, unknown headers, the devices profile's Device
// under a prefix of its own, a host name XAddr before the IPv4 one.
const char* kHelloPc = R"(<?xml version="1.0" encoding="utf-8"?>
<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope" xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing" xmlns:wsd="http://schemas.xmlsoap.org/ws/2005/04/discovery" xmlns:pub="http://schemas.xmlsoap.org/ws/2006/02/devprof" xmlns:x="urn:example:vendor">
<soap:Header><wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To><wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Hello</wsa:Action><wsa:MessageID>urn:uuid:h1</wsa:MessageID><wsd:AppSequence InstanceId="17" SequenceId="urn:uuid:s" MessageNumber="1"/><x:Extra soap:mustUnderstand="false">ignore me</x:Extra></soap:Header>
<soap:Body><wsd:Hello><wsa:EndpointReference><wsa:Address>urn:uuid:pc-1</wsa:Address></wsa:EndpointReference><wsd:Types>pub:Device x:Computer</wsd:Types><wsd:XAddrs>http://host-7.local:5357/pc-1 http://172.16.0.7:5357/pc-1</wsd:XAddrs><wsd:MetadataVersion>2</wsd:MetadataVersion></wsd:Hello></soap:Body></soap:Envelope>)";

// Has no declaration, MessageID or RelatesTo, and puts newline and tab text between the header
// elements; the Bye carries only an endpoint address, so every other expected field is empty or
// zero.
const char* kBye =
    R"(<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing" xmlns:dn="http://schemas.xmlsoap.org/ws/2005/04/discovery">)"
    "\n\t<s:Header>\n\t<a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Bye</a:Action>\n</"
    "s:Header>"
    R"(<s:Body><dn:Bye><a:EndpointReference><a:Address>urn:uuid:gone</a:Address></a:EndpointReference></dn:Bye></s:Body></s:Envelope>)";

// tds bound to something else: "tds:Device" is not the ONVIF device then.
const char* kForeignPrefix =
    R"(<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing" xmlns:d="http://schemas.xmlsoap.org/ws/2005/04/discovery" xmlns:tds="urn:not-onvif">)"
    R"(<s:Body><d:Hello><a:EndpointReference><a:Address>urn:uuid:f</a:Address></a:EndpointReference><d:Types>tds:Device unbound:Device</d:Types></d:Hello></s:Body></s:Envelope>)";

// A PC's responder answering our Resolve: the XAddrs its ProbeMatch left out, no scopes,
// an AppSequence header, the devices profile under pub:.
const char* kResolveMatchPc = R"(<?xml version="1.0" encoding="utf-8"?>
<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope" xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing" xmlns:wsd="http://schemas.xmlsoap.org/ws/2005/04/discovery" xmlns:wsdp="http://schemas.xmlsoap.org/ws/2006/02/devprof" xmlns:pub="http://schemas.microsoft.com/windows/pub/2005/07"><soap:Header><wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To><wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ResolveMatches</wsa:Action><wsa:MessageID>urn:uuid:m2</wsa:MessageID><wsa:RelatesTo>urn:uuid:asked</wsa:RelatesTo><wsd:AppSequence InstanceId="1765600000" SequenceId="urn:uuid:q" MessageNumber="3" /></soap:Header><soap:Body><wsd:ResolveMatches><wsd:ResolveMatch><wsa:EndpointReference><wsa:Address>urn:uuid:pc-9</wsa:Address></wsa:EndpointReference><wsd:Types>wsdp:Device pub:Computer</wsd:Types><wsd:XAddrs>http://10.0.0.141:5357/pc-9</wsd:XAddrs><wsd:MetadataVersion>1</wsd:MetadataVersion></wsd:ResolveMatch></wsd:ResolveMatches></soap:Body></soap:Envelope>)";

// A ResolveMatch where a ProbeMatch belongs, and the other way round: neither is read.
const char* kMatchesMixedUp =
    R"(<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing" xmlns:d="http://schemas.xmlsoap.org/ws/2005/04/discovery">)"
    R"(<s:Body><d:ResolveMatches><d:ProbeMatch><a:EndpointReference><a:Address>urn:uuid:p</a:Address></a:EndpointReference></d:ProbeMatch>)"
    R"(<d:ResolveMatch><a:EndpointReference><a:Address>urn:uuid:r</a:Address></a:EndpointReference></d:ResolveMatch></d:ResolveMatches>)"
    R"(<d:ProbeMatches><d:ResolveMatch><a:EndpointReference><a:Address>urn:uuid:q</a:Address></a:EndpointReference></d:ResolveMatch></d:ProbeMatches></s:Body></s:Envelope>)";

// A Hello body under a Bye action: nothing to act on.
const char* kActionMismatch =
    R"(<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing" xmlns:d="http://schemas.xmlsoap.org/ws/2005/04/discovery">)"
    R"(<s:Header><a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Bye</a:Action></s:Header>)"
    R"(<s:Body><d:Hello><a:EndpointReference><a:Address>urn:uuid:m</a:Address></a:EndpointReference></d:Hello></s:Body></s:Envelope>)";

// The fields one parsed endpoint should carry; an empty string or zero stands where the message
// gives nothing, and types is an OR of TYPE_ flags.
struct Expected {
    std::string address;
    // For example, dn:NetworkVideoTransmitter plus tds:Device under the proper namespaces gives
    // TYPE_NVT | TYPE_ONVIF_DEVICE.
    uint32_t types;
    std::string name, hardware, location, mac, ip;
    uint16_t port;
    // Stays 0 when MetadataVersion is absent or does not fit in 32 bits: 99999999999 is larger
    // than 4294967295.
    uint32_t version;
};

// One message with what must come out of it; the order of endpoints is the order of the matches in
// the body.
struct Case {
    const char* label;
    const char* xml;
    MessageKind kind;
    // Empty when the message has no RelatesTo header.
    const char* relatesTo;
    std::vector<Expected> endpoints;
};

}  // namespace

// Each case feeds one message to the parser and compares its kind, its RelatesTo and every
// endpoint field by field.
TEST(WsdMessage, ReadsDevicesAsTheySendThem) {
    // A copy of the resolve answer with only its Action changed, so the body and the Action
    // disagree.
    std::string resolveUnderProbeAction = kResolveMatchPc;
    // 24 is the length of "discovery/ResolveMatches", so exactly that text is replaced and the
    // rest of the URI is kept.
    resolveUnderProbeAction.replace(resolveUnderProbeAction.find("discovery/ResolveMatches"), 24,
                                    "discovery/ProbeMatches");
    // The cases cover several behaviours. The camera's IPv6 XAddr is passed over for the IPv4 one,
    // and %20 in the name decodes to a space. The padded " urn:uuid:a " address is trimmed. A
    // prefix bound to another namespace, or to none, adds TYPE_OTHER. Matches in the wrong list
    // are dropped. When the Action disagrees with the body the kind is kOther with no endpoints,
    // although RelatesTo is still read.
    const Case cases[] = {
        {"camera match",
         kCameraMatch,
         MessageKind::kProbeMatches,
         "urn:uuid:11111111-2222-4333-8444-555555555555",
         {{"urn:uuid:1b2f0c1e-0000-4000-8000-00aabbccdd01", TYPE_NVT | TYPE_ONVIF_DEVICE,
           "Lobby Cam \xE6\xA5\xBC", "IPC-B2", "country/poland", "00:AA:BB:CC:DD:01",
           "192.168.1.64", 8080, 10}}},
        {"default namespaces, two matches",
         kTwoMatchesDefaultNs,
         MessageKind::kProbeMatches,
         "urn:uuid:r",
         {{"urn:uuid:a", TYPE_NVT, "", "", "", "", "10.0.0.5", 80, 0},
          {"urn:uuid:b", TYPE_ONVIF_DEVICE, "", "", "", "", "", 0, 0}}},
        {"hello of a PC",
         kHelloPc,
         MessageKind::kHello,
         "",
         {{"urn:uuid:pc-1", TYPE_DEVPROF_DEVICE | TYPE_OTHER, "", "", "", "", "172.16.0.7", 5357,
           2}}},
        {"bye", kBye, MessageKind::kBye, "", {{"urn:uuid:gone", 0, "", "", "", "", "", 0, 0}}},
        {"prefix bound elsewhere",
         kForeignPrefix,
         MessageKind::kHello,
         "",
         {{"urn:uuid:f", TYPE_OTHER, "", "", "", "", "", 0, 0}}},
        {"action says otherwise", kActionMismatch, MessageKind::kOther, "", {}},
        {"resolve match of a PC",
         kResolveMatchPc,
         MessageKind::kResolveMatches,
         "urn:uuid:asked",
         {{"urn:uuid:pc-9", TYPE_DEVPROF_DEVICE | TYPE_OTHER, "", "", "", "", "10.0.0.141", 5357,
           1}}},
        {"matches in the wrong list",
         kMatchesMixedUp,
         MessageKind::kResolveMatches,
         "",
         {{"urn:uuid:r", 0, "", "", "", "", "", 0, 0}}},
        {"resolve matches under a probe matches action",
         resolveUnderProbeAction.c_str(),
         MessageKind::kOther,
         "urn:uuid:asked",
         {}},
    };
    // SCOPED_TRACE tags each failure with the case label, since all cases share this one loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WsdMessage m;
        // ASSERT ends the whole test at the first refused case, so later cases do not run against
        // an empty m.
        ASSERT_TRUE(Parse(c.xml, m));
        EXPECT_EQ(m.nKind, c.kind);
        EXPECT_EQ(m.strRelatesTo, c.relatesTo);
        // Checked with ASSERT before the loop below, so vecEndpoints[i] is never indexed past its
        // end.
        ASSERT_EQ(m.vecEndpoints.size(), c.endpoints.size());
        for (size_t i = 0; i < c.endpoints.size(); ++i) {
            const WsdEndpoint& got = m.vecEndpoints[i];
            const Expected& want = c.endpoints[i];
            EXPECT_EQ(got.strAddress, want.address);
            EXPECT_EQ(got.nTypes, want.types);
            EXPECT_EQ(got.strName, want.name);
            EXPECT_EQ(got.strHardware, want.hardware);
            EXPECT_EQ(got.strLocation, want.location);
            EXPECT_EQ(got.strMac, want.mac);
            EXPECT_EQ(got.strIP, want.ip);
            EXPECT_EQ(got.nPort, want.port);
            EXPECT_EQ(got.nMetadataVersion, want.version);
        }
    }
    // MessageID and the full XAddr text are checked once, for the camera only: strXAddr is the
    // IPv4 XAddr that was chosen, not the IPv6 one listed first.
    WsdMessage m;
    ASSERT_TRUE(Parse(kCameraMatch, m));
    EXPECT_EQ(m.strMessageId, "uuid:1b2f0c1e-0000-4000-8000-00aabbccdd01");
    EXPECT_EQ(m.vecEndpoints[0].strXAddr, "http://192.168.1.64:8080/onvif/device_service");
}

// Each of these inputs must make Parse return false; none is a usable discovery envelope.
TEST(WsdMessage, RefusesWhatIsNoDiscoveryEnvelope) {
    // Nested entities: d expands to 9 c, each c to 8 b, each b to 10 a, each a to two characters,
    // so 1440 characters in all. The parse must still fail.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE s:Envelope [<!ENTITY a \"ha\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body>&d;</s:Body>"
        "</s:Envelope>";
    // The camera match with whitespace inserted before the Body, so its length is the only thing
    // that sets it apart from the accepted message.
    std::string oversize = kCameraMatch;
    // Adds kMaxMessageBytes spaces, so the total exceeds the bound by at least the length of the
    // original message.
    oversize.insert(oversize.find("<SOAP-ENV:Body>"), std::string(kMaxMessageBytes, ' '));
    // The first 900 bytes end well before the envelope closes, leaving elements open.
    const std::string truncated = std::string(kCameraMatch).substr(0, 900);
    // Empty input, binary bytes, HTML, a SOAP 1.1 envelope, an envelope without a namespace, one
    // without a body, then the three built above, and finally a complete Bye followed by a second
    // root element.
    const std::string cases[] = {
        "",
        "\x01\x02garbage\xff",
        "<html><body>not soap</body></html>",
        // SOAP 1.1: not the envelope WS-Discovery runs on.
        "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body/></e:Envelope>",
        // The right local name with the wrong (or no) namespace.
        "<Envelope><Body/></Envelope>",
        // No body.
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Header/></s:Envelope>",
        truncated,
        oversize,
        laughs,
        std::string(kBye) + "<s:Envelope/>",
    };
    for (const std::string& c : cases) {
        // Only the first 60 bytes label a failure, so the oversize and entity cases do not flood
        // the output.
        SCOPED_TRACE(c.substr(0, 60));
        WsdMessage m;
        EXPECT_FALSE(Parse(c, m));
    }
}

// Limits on what one message may add: a count of matches, a count of scopes per match, and a
// length per text field.
TEST(WsdMessage, BoundsWhatOneDatagramCarries) {
    const std::string head =
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
        "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><s:Body><d:ProbeMatches>";
    const std::string tail = "</d:ProbeMatches></s:Body></s:Envelope>";
    // Builds one ProbeMatch holding only an address and a Scopes list.
    auto match = [](const std::string& addr, const std::string& scopes) {
        return "<d:ProbeMatch><a:EndpointReference><a:Address>" + addr +
               "</a:Address></a:EndpointReference><d:Scopes>" + scopes +
               "</d:Scopes></d:ProbeMatch>";
    };
    std::string many;
    // Twenty matches with distinct addresses.
    for (int i = 0; i < 20; ++i) many += match("urn:uuid:" + std::to_string(i), "");
    WsdMessage m;
    ASSERT_TRUE(Parse(head + many + tail, m));
    // The extra matches are not kept, yet the parse still succeeds rather than failing the whole
    // message.
    EXPECT_EQ(m.vecEndpoints.size(), kMaxEndpoints);

    // A name past the scope bound is not read; an overlong name is cut; an overlong
    // address drops the match (it would be a different key).
    std::string filler;
    // kMaxScopes scope items, each followed by a space, so a name appended after them is one item
    // past the bound.
    for (size_t i = 0; i < kMaxScopes; ++i) filler += "urn:x:" + std::to_string(i) + " ";
    const std::string longName(kMaxTextBytes * 2, 'n');
    // Three matches: a name past the scope bound, a name twice the text bound, and an address
    // twice the text bound.
    ASSERT_TRUE(Parse(head + match("urn:uuid:late", filler + "onvif://www.onvif.org/name/late") +
                          match("urn:uuid:long", "onvif://www.onvif.org/name/" + longName) +
                          match("urn:uuid:" + longName, "") + tail,
                      m));
    // The third match is gone. Reusing m also shows that a parse replaces the earlier twenty
    // endpoints rather than adding to them.
    ASSERT_EQ(m.vecEndpoints.size(), 2u);
    // The first endpoint survives, but the name past the scope bound is never read.
    EXPECT_EQ(m.vecEndpoints[0].strName, "");
    // The long name is kept, cut to exactly kMaxTextBytes bytes.
    EXPECT_EQ(m.vecEndpoints[1].strName, std::string(kMaxTextBytes, 'n'));
}

TEST(WsdText, ScopeValuesAndXAddrs) {
    const std::pair<std::string, std::string> decoded[] = {
        {"Gate%20North", "Gate North"},
        {"%E6%A5%BC%e6%a5%bc", "\xE6\xA5\xBC\xE6\xA5\xBC"},  // either case of hex
        {"100%25_sure%zz%4", "100%_sure%zz%4"},              // broken escapes stay
        {"bad%FFbyte%0Aline%00", "bad?byte?line?"},          // no UTF-8, controls
        {"cut%E6%A5", "cut??"},                              // a sequence cut short
    };
    for (const auto& [in, want] : decoded) EXPECT_EQ(DecodeScopeValue(in), want) << in;

    struct X {
        const char* xaddrs;
        const char* ip;
        uint16_t port;
    };
    const X xaddrs[] = {
        {"http://[::1]:80/a https://10.1.1.1/s http://10.1.1.2/d", "10.1.1.2", 80},
        {"HTTP://10.1.1.3:0/x http://10.1.1.4:65536/x http://10.1.1.5:8o/x", "", 0},
        {"http://256.1.1.1/ http://1.2.3/ http://01.2.3.4/ http://1.2.3.4.5/", "", 0},
        {"http://cam.local/x\thttp://10.1.1.6:65535", "10.1.1.6", 65535},
        {"http://10.1.1.7?q http://10.1.1.8/", "10.1.1.7", 80},
    };
    for (const X& x : xaddrs) {
        // A fresh endpoint for each row, so a field left unset reads as empty or zero.
        WsdEndpoint ep;
        ReadXAddrs(x.xaddrs, ep);
        EXPECT_EQ(ep.strIP, x.ip) << x.xaddrs;
        EXPECT_EQ(ep.nPort, x.port) << x.xaddrs;
    }

    WsdEndpoint ep;
    // The scheme, host and key are matched without regard to case.
    ReadScopes(
        "ONVIF://WWW.ONVIF.ORG/Name/First onvif://www.onvif.org/name/Second "
        "onvif://www.onvif.org/mac/aa-bb onvif://elsewhere.org/hardware/H",
        ep);
    // The first name scope wins; the later "Second" does not overwrite it.
    EXPECT_EQ(ep.strName, "First");
    // The MAC value is kept as written, with no reformatting.
    EXPECT_EQ(ep.strMac, "aa-bb");
    // A hardware scope under a different host is not read.
    EXPECT_EQ(ep.strHardware, "");
}

// Checks that message ids are fresh random UUIDs, and that each Probe is well formed and carries
// its one type.
TEST(WsdProbe, ProbeIsOneTypeAndParsesBack) {
    const std::string id = NewMessageId();
    // Two calls give different ids.
    EXPECT_NE(id, NewMessageId());
    // urn:uuid: + 8-4-4-4-12, version 4, RFC 4122 variant.
    ASSERT_EQ(id.size(), 45u);
    EXPECT_EQ(id.substr(0, 9), "urn:uuid:");
    // Index 23 is 9 for the prefix plus 14 within the UUID, the version digit.
    EXPECT_EQ(id[23], '4');
    // Index 28 is 9 plus 19, the variant digit, which is one of 8, 9, a or b in lower case.
    EXPECT_NE(std::string("89ab").find(id[28]), std::string::npos);

    // A Probe is neither an answer nor an announcement, so it parses as kOther, and its MessageID
    // reads back as the id it was built with.
    for (uint32_t type : kProbeTypes) {
        const std::string probe = BuildProbe(id, type);
        WsdMessage m;
        ASSERT_TRUE(Parse(probe, m));
        EXPECT_EQ(m.nKind, MessageKind::kOther);
        EXPECT_EQ(m.strMessageId, id);
        EXPECT_NE(probe.find("<wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"),
                  std::string::npos);
        EXPECT_NE(probe.find("discovery/Probe</wsa:Action>"), std::string::npos);
    }
    // Shows the mapping from a flag to the prefixed type name that goes into wsd:Types.
    EXPECT_NE(BuildProbe(id, TYPE_NVT).find("<wsd:Types>dn:NetworkVideoTransmitter</wsd:Types>"),
              std::string::npos);
    EXPECT_NE(BuildProbe(id, TYPE_DEVPROF_DEVICE).find("<wsd:Types>wsdp:Device</wsd:Types>"),
              std::string::npos);
}

TEST(WsdProbe, ResolveNamesTheEndpointEscaped) {
    // The parse below succeeding is itself the check that the result is well-formed.
    const std::string id = NewMessageId();
    // An endpoint address read from the network may hold anything XML gives special meaning.
    const std::string resolve = BuildResolve(id, "urn:uuid:a<b>&c\"d'e");
    WsdMessage m;
    ASSERT_TRUE(Parse(resolve, m));  // well-formed whatever the address held
    EXPECT_EQ(m.nKind, MessageKind::kOther);
    EXPECT_EQ(m.strMessageId, id);
    EXPECT_NE(resolve.find("discovery/Resolve</wsa:Action>"), std::string::npos);
    // All five XML special characters in the address are written as entities.
    EXPECT_NE(resolve.find("<wsd:Resolve><wsa:EndpointReference><wsa:Address>"
                           "urn:uuid:a&lt;b&gt;&amp;c&quot;d&apos;e</wsa:Address>"
                           "</wsa:EndpointReference></wsd:Resolve>"),
              std::string::npos)
        << resolve;
}

// The messages this program sends: a Probe per type, and a Resolve for an endpoint that
// gave no address.
#include <cstdio>
#include <mutex>
#include <random>

#include "wsd/wsd_message.h"
#include "wsd/wsd_text.h"

namespace zv::wsd {
namespace {

// The envelope of a message to the discovery group.
std::string Envelope(const char* action, const std::string& strMessageId, const std::string& body) {
    // The envelope declares the dn, tds and wsdp prefixes that BuildProbe's Types QNames use. The
    // MessageID is escaped here, but body is inserted as given, so callers pass body markup whose
    // texts are already escaped.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
           " xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\""
           " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\""
           " xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\">"
           "<soap:Header>"
           "<wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"
           "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/" +
           std::string(action) +
           "</wsa:Action>"
           "<wsa:MessageID>" +
           EscapeXml(strMessageId) +
           "</wsa:MessageID>"
           "</soap:Header>"
           "<soap:Body>" +
           body +
           "</soap:Body>"
           "</soap:Envelope>";
}

}  // namespace

std::string NewMessageId() {
    static std::mutex mu;
    // The lambda runs once, at the first call, and combines two random_device draws into one
    // 64-bit seed.
    static std::mt19937_64 gen{[] {
        std::random_device rd;
        return (static_cast<uint64_t>(rd()) << 32) ^ rd();
    }()};
    uint64_t hi, lo;
    {
        // The lock keeps the two draws of the shared generator together when several threads ask
        // for IDs.
        std::lock_guard<std::mutex> lk(mu);
        hi = gen();
        lo = gen();
    }
    // Bits 12 to 15 of hi form the third group's first hex digit, so that group always starts with
    // 4, e.g. "4a3f".
    hi = (hi & ~0xF000ull) | 0x4000ull;                  // version 4
    // The top two bits of lo become 10, so the fourth group starts with 8, 9, a or b.
    lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48);  // RFC 4122 variant
    char buf[64];
    // The groups are hi's upper 32 bits, hi's two lower 16-bit halves, lo's top 16 bits and lo's
    // low 48 bits: 9 + 36 = 45 characters, well within buf.
    std::snprintf(buf, sizeof buf, "urn:uuid:%08x-%04x-%04x-%04x-%012llx",
                  static_cast<unsigned>(hi >> 32), static_cast<unsigned>((hi >> 16) & 0xFFFF),
                  static_cast<unsigned>(hi & 0xFFFF), static_cast<unsigned>(lo >> 48),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return buf;
}

std::string BuildProbe(const std::string& strMessageId, uint32_t nTypes) {
    std::string types;
    // QNames are joined by single spaces in a fixed order. Bits other than these three are
    // ignored, so nTypes 0 gives an empty Types element.
    const auto add = [&](uint32_t bit, const char* qname) {
        if (!(nTypes & bit)) return;
        if (!types.empty()) types += ' ';
        types += qname;
    };
    add(TYPE_NVT, "dn:NetworkVideoTransmitter");
    add(TYPE_ONVIF_DEVICE, "tds:Device");
    add(TYPE_DEVPROF_DEVICE, "wsdp:Device");
    return Envelope("Probe", strMessageId,
                    "<wsd:Probe><wsd:Types>" + types + "</wsd:Types></wsd:Probe>");
}

std::string BuildResolve(const std::string& strMessageId, const std::string& strEndpointAddress) {
    return Envelope("Resolve", strMessageId,
                    "<wsd:Resolve><wsa:EndpointReference><wsa:Address>" +
                        EscapeXml(strEndpointAddress) +
                        "</wsa:Address></wsa:EndpointReference></wsd:Resolve>");
}

}  // namespace zv::wsd

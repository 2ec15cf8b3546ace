// WS-Discovery messages (SOAP 1.2 over UDP): the Probe and Resolve this program sends, and
// what it reads from ProbeMatches, ResolveMatches, Hello and Bye. Elements are matched by namespace
// URI, never by prefix (devices use d:, wsd:, dn: or none). Everything read comes from the network
// and is bounded: the datagram's size, the count of matches, scopes and XAddrs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv::wsd {

constexpr uint16_t WSD_PORT = 3702;
constexpr const char* WSD_GROUP = "239.255.255.250";

// The types a device lists, as bits.
constexpr uint32_t TYPE_NVT = 1;             // onvif network wsdl NetworkVideoTransmitter
constexpr uint32_t TYPE_ONVIF_DEVICE = 2;    // onvif device wsdl Device
constexpr uint32_t TYPE_DEVPROF_DEVICE = 4;  // devices profile Device (PCs, printers, storage)
constexpr uint32_t TYPE_OTHER = 8;           // any other type

// Bounds on what one datagram may carry; past them the rest is ignored.
constexpr size_t kMaxMessageBytes = 32768;
constexpr size_t kMaxEndpoints = 16;
constexpr size_t kMaxScopes = 64;
constexpr size_t kMaxXAddrs = 16;
constexpr size_t kMaxTextBytes = 512;  // any one text kept (name, address, scope ...)

enum class MessageKind { kOther, kProbeMatches, kResolveMatches, kHello, kBye };

// One device as a ProbeMatch, ResolveMatch, Hello or Bye describes it. Texts are UTF-8;
// scope values are percent-decoded.
// A device may announce itself without XAddrs (a PC's responder does: its address comes
// only from a Resolve). The parser leaves strIP, strXAddr and nPort empty then; the finder
// hands such an endpoint on with strIP = the sender's address and nPort 0 until the
// device's ResolveMatches arrives, which it hands on as a match with the XAddr's address.
struct WsdEndpoint {
    std::string strAddress;   // the endpoint reference's address, usually "urn:uuid:..."
    uint32_t nTypes = 0;      // TYPE_* bits
    std::string strName;      // onvif://www.onvif.org/name/...
    std::string strHardware;  // onvif://www.onvif.org/hardware/...
    std::string strLocation;  // onvif://www.onvif.org/location/...
    std::string strMac;       // onvif://www.onvif.org/MAC/... where a device gives one
    std::string strXAddr;     // the first http:// XAddr whose host is an IPv4 address
    std::string strIP;        // that XAddr's host ("" when there is none: see above)
    uint16_t nPort = 0;       // its port (80 when it names none)
    uint32_t nMetadataVersion = 0;
};

struct WsdMessage {
    MessageKind nKind = MessageKind::kOther;
    std::string strMessageId;
    std::string strRelatesTo;  // a Probe/ResolveMatches answers the message of this MessageID
    std::vector<WsdEndpoint> vecEndpoints;
};

// Parses one datagram. False (out undefined) when it is no well-formed SOAP envelope of
// WS-Discovery or exceeds kMaxMessageBytes; a message of another action parses as kOther.
bool ParseWsdMessage(const uint8_t* pData, size_t nLen, WsdMessage& out);

// A fresh "urn:uuid:..." (random, version 4).
std::string NewMessageId();

// The Probe for the types of nTypes (TYPE_NVT, TYPE_ONVIF_DEVICE, TYPE_DEVPROF_DEVICE), with
// this MessageID. A device answers only a Probe all of whose types it has, so a search
// sends one Probe per type (kProbeTypes).
std::string BuildProbe(const std::string& strMessageId, uint32_t nTypes);
constexpr uint32_t kProbeTypes[] = {TYPE_NVT, TYPE_ONVIF_DEVICE, TYPE_DEVPROF_DEVICE};

// The Resolve asking the device of this endpoint address for its XAddrs, with this MessageID.
// The address comes from the network: it is escaped for XML.
std::string BuildResolve(const std::string& strMessageId, const std::string& strEndpointAddress);

}  // namespace zv::wsd

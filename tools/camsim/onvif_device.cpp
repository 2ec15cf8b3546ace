/*
 * Builds simulated ONVIF devices and writes their WS-Discovery Hello, Bye and ProbeMatches
 * envelopes. MakeOnvifDevices numbers each device and picks its name, hardware, location and
 * envelope style from fixed tables by that number. Each message function builds a Writer from the
 * device's style. The Writer finds the matching kStyles row for the type prefixes and assembles
 * header and body as strings, adding newlines and indentation only when the style asks.
 * NewMessageId supplies fresh random message IDs.
 */
#include "onvif_device.h"

#include <arpa/inet.h>

#include <cstdio>
#include <random>

namespace camsim {
namespace {

constexpr const char* kSoapNs = "http://www.w3.org/2003/05/soap-envelope";
constexpr const char* kAddressingNs = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
constexpr const char* kDiscoveryNs = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
constexpr const char* kNetworkNs = "http://www.onvif.org/ver10/network/wsdl";
constexpr const char* kDeviceNs = "http://www.onvif.org/ver10/device/wsdl";
constexpr const char* kMulticastTo = "urn:schemas-xmlsoap-org:ws:2005:04:discovery";
constexpr const char* kAnonymousTo = "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous";

// Prefixes of the types' namespaces, besides the envelope's own.
struct Style {
    EnvelopeStyle env;
    const char* network;
    const char* device;
};

// Each row's SOAP prefix differs from every other row's, which lets StyleOf find a row from its
// EnvelopeStyle alone. The third row has an empty discovery prefix, so its discovery elements are
// written unprefixed in a default namespace.
const Style kStyles[] = {
    {{"s", "a", "d", true, false, false}, "dn", "tds"},
    {{"SOAP-ENV", "wsa", "wsd", false, true, true}, "dn", "tds"},
    {{"env", "wsa5", "", true, true, false}, "ns1", "ns2"},
    // "dn" for the discovery namespace itself: only the URI says what a prefix means.
    {{"soap", "wsa", "dn", false, false, true}, "tt", "tds"},
};

// Matches on the SOAP prefix only. A style whose prefix is in no row gets the first row's type
// prefixes.
const Style& StyleOf(const EnvelopeStyle& e) {
    for (const Style& s : kStyles)
        if (s.env.soap == e.soap) return s;
    return kStyles[0];
}

const char* const kNames[] = {"Gate Dome", "Dock Camera", "Hall Bullet", "Yard PTZ", "Lobby Eye"};
const char* const kHardware[] = {"NV-2100", "NV-3400D", "BX-50", "PTZ-9"};
const char* const kLocations[] = {"building/north", "hall", "parking", "warehouse/gate"};

// Replaces the four characters that would break element text or a double-quoted attribute. Every
// other byte, UTF-8 included, passes through unchanged.
std::string Escape(const std::string& t) {
    std::string out;
    for (char c : t) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Writes one envelope in a device's style.
class Writer {
public:
    // Keeps references only, so the EnvelopeStyle must outlive the Writer. The message functions
    // below meet this by using the device's own style within a single call.
    explicit Writer(const EnvelopeStyle& st) : m_st(st), m_types(StyleOf(st)) {}

    std::string Q(const std::string& prefix, const char* local) const {
        return prefix.empty() ? local : prefix + ":" + local;
    }
    std::string Soap(const char* l) const { return Q(m_st.soap, l); }
    std::string Wsa(const char* l) const { return Q(m_st.addressing, l); }
    std::string D(const char* l) const { return Q(m_st.discovery, l); }
    std::string Nl(int depth) const {
        return m_st.indented ? "\n" + std::string(static_cast<size_t>(depth) * 2, ' ') : "";
    }
    std::string Leaf(const std::string& name, const std::string& text, int depth) const {
        return Nl(depth) + "<" + name + ">" + Escape(text) + "</" + name + ">";
    }
    std::string Types() const {
        std::string t = std::string(m_types.network) + ":NetworkVideoTransmitter " +
                        m_types.device + ":Device";
        // The indented styles pad the type list with a space on each side, e.g. "
        // dn:NetworkVideoTransmitter tds:Device ".
        return m_st.indented ? " " + t + " " : t;
    }

    std::string Envelope(const char* action, const char* to, const std::string& messageId,
                         const std::string& relatesTo, AppSequence seq,
                         const std::string& body) const {
        std::string x;
        if (m_st.declaration) x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Nl(0);
        // An empty discovery prefix declares the discovery URI as the default namespace, which D()
        // relies on when it writes bare names. The SOAP and addressing prefixes are always
        // declared as xmlns:prefix, so they must not be empty.
        std::string d = m_st.discovery.empty() ? "xmlns" : "xmlns:" + m_st.discovery;
        x += "<" + Soap("Envelope") + " xmlns:" + m_st.soap + "=\"" + kSoapNs + "\" xmlns:" +
             m_st.addressing + "=\"" + kAddressingNs + "\" " + d + "=\"" + kDiscoveryNs +
             "\" xmlns:" + m_types.network + "=\"" + kNetworkNs + "\" xmlns:" + m_types.device +
             "=\"" + kDeviceNs + "\">";
        x += Nl(1) + "<" + Soap("Header") + ">";
        // The header is written in this order: Action (the discovery URI plus "/" and the action
        // name, e.g. .../discovery/Hello), MessageID, RelatesTo only when given, To, AppSequence,
        // and finally the optional vendor element. That element is marked mustUnderstand="false"
        // so a receiver may skip it.
        x += Leaf(Wsa("Action"), std::string("http://schemas.xmlsoap.org/ws/2005/04/discovery/") +
                                     action, 2);
        x += Leaf(Wsa("MessageID"), messageId, 2);
        if (!relatesTo.empty()) x += Leaf(Wsa("RelatesTo"), relatesTo, 2);
        x += Leaf(Wsa("To"), to, 2);
        x += Nl(2) + "<" + D("AppSequence") + " InstanceId=\"" + std::to_string(seq.instanceId) +
             "\" MessageNumber=\"" + std::to_string(seq.messageNumber) + "\"/>";
        if (m_st.unknownHeader)
            x += Nl(2) + "<v:Firmware xmlns:v=\"urn:example:camsim:vendor\" " + m_st.soap +
                 ":mustUnderstand=\"false\">4.2.0 build 17</v:Firmware>";
        x += Nl(1) + "</" + Soap("Header") + ">";
        x += Nl(1) + "<" + Soap("Body") + ">" + body + Nl(1) + "</" + Soap("Body") + ">";
        x += Nl(0) + "</" + Soap("Envelope") + ">";
        return x;
    }

    // EndpointReference, and with full also Types, Scopes, XAddrs and MetadataVersion.
    std::string Description(const OnvifDevice& dev, bool full, int depth) const {
        std::string x = Nl(depth) + "<" + Wsa("EndpointReference") + ">" +
                        Leaf(Wsa("Address"), dev.endpoint, depth + 1) + Nl(depth) + "</" +
                        Wsa("EndpointReference") + ">";
        if (!full) return x;
        std::string scopes;
        for (const std::string& s : dev.Scopes()) scopes += (scopes.empty() ? "" : " ") + s;
        x += Nl(depth) + "<" + D("Types") + ">" + Types() + "</" + D("Types") + ">";
        x += Leaf(D("Scopes"), scopes, depth);
        x += Leaf(D("XAddrs"), dev.XAddrs(), depth);
        x += Leaf(D("MetadataVersion"), "1", depth);
        return x;
    }

    std::string Wrap(const char* element, const std::string& inner, int depth) const {
        return Nl(depth) + "<" + D(element) + ">" + inner + Nl(depth) + "</" + D(element) + ">";
    }

private:
    const EnvelopeStyle& m_st;
    const Style& m_types;
};

}  // namespace

std::string OnvifDevice::XAddrs() const {
    return "http://" + ip + ":" + std::to_string(port) + "/onvif/device_service";
}

std::vector<std::string> OnvifDevice::Scopes() const {
    const std::string base = "onvif://www.onvif.org/";
    // Name and hardware are percent-encoded into one path segment each. Location is used as it
    // stands, so its slashes split it into segments (e.g. location/building/north), and the MAC is
    // also used as it stands.
    return {base + "type/video_encoder", base + "Profile/Streaming",
            base + "name/" + ScopeEncode(name), base + "hardware/" + ScopeEncode(hardware),
            base + "location/" + location,     base + "MAC/" + mac};
}

std::string ScopeEncode(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // Each byte outside the unreserved set becomes %XX in upper-case hex, so a space becomes %20
    // and a two-byte UTF-8 character becomes six characters.
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::vector<OnvifDevice> MakeOnvifDevices(size_t n, size_t first, const std::string& base,
                                          uint16_t port) {
    in_addr a{};
    // A base that is not a dotted IPv4 address yields no devices at all.
    if (inet_pton(AF_INET, base.c_str(), &a) != 1) return {};
    std::vector<OnvifDevice> out;
    for (size_t i = 0; i < n; ++i) {
        // The device number k picks the endpoint, MAC, name, hardware, location and style, while
        // the position i picks the address, so base is always the address of the call's first
        // device. With first = 5, that device is "Gate Dome 6" with hardware NV-3400D and location
        // hall (both 5 % 4 = 1) and the second style row.
        size_t k = first + i;
        OnvifDevice d;
        char buf[64];
        std::snprintf(buf, sizeof buf, "urn:uuid:6f6e7669-6600-4000-8000-%012zx", k);
        d.endpoint = buf;
        std::snprintf(buf, sizeof buf, "02:0f:5a:%02zx:%02zx:%02zx", (k >> 16) & 0xff,
                      (k >> 8) & 0xff, k & 0xff);
        d.mac = buf;
        d.name = std::string(kNames[k % std::size(kNames)]) + " " + std::to_string(k + 1);
        d.hardware = kHardware[k % std::size(kHardware)];
        d.location = kLocations[k % std::size(kLocations)];
        in_addr ip{htonl(ntohl(a.s_addr) + static_cast<uint32_t>(i))};
        d.ip = inet_ntop(AF_INET, &ip, buf, sizeof buf);
        d.port = port;
        d.style = kStyles[k % std::size(kStyles)].env;
        out.push_back(std::move(d));
    }
    return out;
}

std::string HelloMessage(const OnvifDevice& d, const std::string& messageId, AppSequence seq) {
    Writer w(d.style);
    // A Hello goes to the discovery multicast URN and carries the full description; a Bye carries
    // only the EndpointReference.
    return w.Envelope("Hello", kMulticastTo, messageId, "", seq,
                      w.Wrap("Hello", w.Description(d, true, 3), 2));
}

std::string ByeMessage(const OnvifDevice& d, const std::string& messageId, AppSequence seq) {
    Writer w(d.style);
    return w.Envelope("Bye", kMulticastTo, messageId, "", seq,
                      w.Wrap("Bye", w.Description(d, false, 3), 2));
}

std::string ProbeMatchesMessage(const OnvifDevice& d, const std::string& messageId,
                                const std::string& relatesTo, AppSequence seq) {
    Writer w(d.style);
    // ProbeMatches goes to the anonymous address and repeats the probe's MessageID as RelatesTo.
    // The description sits one level deeper, inside ProbeMatch.
    return w.Envelope("ProbeMatches", kAnonymousTo, messageId, relatesTo, seq,
                      w.Wrap("ProbeMatches", w.Wrap("ProbeMatch", w.Description(d, true, 4), 3),
                             2));
}

std::string NewMessageId() {
    // There is one generator per thread, seeded once, so calls from different threads share no
    // state.
    static thread_local std::mt19937_64 rng(std::random_device{}());
    uint64_t hi = rng(), lo = rng();
    // Forces the version nibble (the third group's first hex digit) to 4 and the top two bits of
    // the fourth group to binary 10, as random RFC 4122 UUIDs carry them.
    hi = (hi & ~0xF000ull) | 0x4000ull;             // version 4
    lo = (lo & ~(3ull << 62)) | (2ull << 62);       // variant 10
    char buf[64];
    std::snprintf(buf, sizeof buf, "urn:uuid:%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(hi >> 32),
                  static_cast<unsigned long long>((hi >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(hi & 0xFFFF),
                  static_cast<unsigned long long>(lo >> 48),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return buf;
}

}  // namespace camsim

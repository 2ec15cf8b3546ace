// Simulated ONVIF devices: what each one announces by WS-Discovery (endpoint, types,
// scopes, XAddrs) and how its SOAP envelopes are written. Real devices differ in prefixes,
// declarations and headers, so the devices of one run differ in them too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace camsim {

// How a device writes its envelopes.
struct EnvelopeStyle {
    std::string soap = "s";       // prefix of the SOAP 1.2 envelope
    std::string addressing = "a";  // prefix of WS-Addressing
    std::string discovery = "d";   // prefix of WS-Discovery; empty: its default namespace
    bool declaration = true;       // <?xml ...?> first
    bool indented = false;         // newlines and indentation between elements
    bool unknownHeader = false;    // a vendor header element nobody asked for
};

struct OnvifDevice {
    std::string endpoint;  // "urn:uuid:..."
    std::string name;      // plain text; the scope carries it percent-encoded
    std::string hardware;
    std::string location;
    std::string mac;  // "02:0f:5a:00:00:01"
    std::string ip;
    uint16_t port = 80;  // of the device service and the web page
    EnvelopeStyle style;

    std::string XAddrs() const;
    std::vector<std::string> Scopes() const;
};

// n devices numbered first .. first+n-1 (distinct endpoints, MACs and names), at address
// base counting up, with the web port given, in a mix of envelope styles.
std::vector<OnvifDevice> MakeOnvifDevices(size_t n, size_t first, const std::string& base,
                                          uint16_t port);

// "Gate Dome 2" -> "Gate%20Dome%202": what a scope path segment may hold as it is.
std::string ScopeEncode(const std::string& text);

// The messages a device sends. messageId is "urn:uuid:..."; instanceId and number make
// the AppSequence header.
struct AppSequence {
    uint32_t instanceId = 1;
    uint32_t messageNumber = 1;
};
std::string HelloMessage(const OnvifDevice& d, const std::string& messageId, AppSequence seq);
std::string ByeMessage(const OnvifDevice& d, const std::string& messageId, AppSequence seq);
std::string ProbeMatchesMessage(const OnvifDevice& d, const std::string& messageId,
                                const std::string& relatesTo, AppSequence seq);

// A fresh random "urn:uuid:..." (version 4).
std::string NewMessageId();

}  // namespace camsim

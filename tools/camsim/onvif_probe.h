// Reading the WS-Discovery Probes that reach the simulated ONVIF devices: an untrusted
// datagram parsed with expat, elements known by their namespace URI whatever the prefix.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "onvif_device.h"

namespace camsim {

// A datagram above this is not read.
constexpr size_t kMaxProbeBytes = 32 * 1024;

struct ProbeRequest {
    std::string messageId;
    // The asked types as (namespace URI, local name), prefixes resolved where they stood.
    std::vector<std::pair<std::string, std::string>> types;
    std::vector<std::string> scopes;
    std::string matchBy;  // Scopes' MatchBy attribute; empty: the default (RFC 3986 paths)
};

// True only for a well-formed SOAP 1.2 envelope carrying a Probe (action and body).
bool ParseProbe(std::string_view xml, ProbeRequest& out);

// Whether device d answers p: every asked type is one of its types, every asked scope
// matches one of its scopes.
bool Answers(const ProbeRequest& p, const OnvifDevice& d);

}  // namespace camsim

// The texts inside WS-Discovery elements: whitespace-separated lists of scopes, XAddrs and
// QNames, the ONVIF scopes' percent-encoded values and the first usable XAddr. Shared by
// the parser and its tests; nothing here trusts its input.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "wsd/wsd_message.h"

namespace zv::wsd {

// The whitespace-separated items of s, at most nMax of them.
std::vector<std::string_view> SplitItems(std::string_view s, size_t nMax);

// Percent-decodes s into at most kMaxTextBytes bytes of valid UTF-8 without control
// characters (a broken %XX stays as written; a byte that is no UTF-8, or a control, is '?').
std::string DecodeScopeValue(std::string_view s);

// Fills the name, hardware, location and MAC of ep from the scope list (the first of each).
void ReadScopes(std::string_view scopes, WsdEndpoint& ep);

// Fills strXAddr, strIP and nPort from the first http:// XAddr whose host is a dotted IPv4
// address; leaves them empty when there is none.
void ReadXAddrs(std::string_view xaddrs, WsdEndpoint& ep);

// The dotted IPv4 address s (exactly four decimal parts 0-255, no leading zeros past one).
bool IsDottedIPv4(std::string_view s);

// The TYPE_* bit of the type whose namespace URI and local name these are.
uint32_t TypeBit(std::string_view ns, std::string_view local);

// s without leading and trailing XML whitespace.
std::string_view TrimXml(std::string_view s);

// s as XML text: &, <, >, " and ' as entities (what goes out may have come from the network).
std::string EscapeXml(std::string_view s);

}  // namespace zv::wsd

/*
 * CResolveBook's logic lives here. Fill either reuses an address learnt earlier or hands back a
 * MessageID for a Resolve. Accept matches a ResolveMatches to that Resolve by RelatesTo and
 * records the address. NewRound, Forget and Clear age or drop state. Each outstanding Resolve
 * carries the round it was made in. Learnt addresses are capped at kMaxKnown, and m_dqKnownOrder
 * holds each key of m_mapKnown once, in insertion order, so the oldest is evicted first.
 */
#include "wsd/wsd_resolve.h"

#include <algorithm>
#include <cstdio>

namespace zv::wsd {

std::string DottedOf(uint32_t nAddr) {
    const auto* b = reinterpret_cast<const uint8_t*>(&nAddr);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return buf;
}

void CResolveBook::NewRound() {
    ++m_nRound;
    m_vecAskedThisRound.clear();
    // A Resolve made in round r survives the start of round r+1 and is dropped when round r+2
    // begins, since r+1 < r+2.
    std::erase_if(m_vecOutstanding, [&](const Asked& a) { return a.nRound + 1 < m_nRound; });
}

std::string CResolveBook::Fill(WsdEndpoint& ep, uint32_t nFrom) {
    const std::string from = DottedOf(nFrom);
    auto known = m_mapKnown.find(ep.strAddress);
    // A remembered address is reused only when the datagram came from that same IP; a device heard
    // from elsewhere is resolved again.
    if (known != m_mapKnown.end() && known->second.strIP == from) {
        ep.strXAddr = known->second.strXAddr;
        ep.strIP = known->second.strIP;
        ep.nPort = known->second.nPort;
        return "";
    }
    ep.strXAddr.clear();
    ep.strIP = from;
    ep.nPort = 0;
    // No Resolve is due when 64 are unanswered or this endpoint already had one this round; ep
    // still carries the sender's address with port 0.
    if (m_vecOutstanding.size() >= kMaxOutstanding ||
        std::find(m_vecAskedThisRound.begin(), m_vecAskedThisRound.end(), ep.strAddress) !=
            m_vecAskedThisRound.end())
        return "";
    m_vecAskedThisRound.push_back(ep.strAddress);
    Asked a{NewMessageId(), ep.strAddress, m_nRound};
    m_vecOutstanding.push_back(a);
    return a.strMessageId;
}

bool CResolveBook::Accept(WsdMessage& msg) {
    if (msg.nKind != MessageKind::kResolveMatches) return false;
    auto asked = std::find_if(m_vecOutstanding.begin(), m_vecOutstanding.end(),
                              [&](const Asked& a) { return a.strMessageId == msg.strRelatesTo; });
    if (asked == m_vecOutstanding.end()) return false;
    const std::string endpoint = asked->strEndpoint;
    // The Resolve is consumed before the endpoint is checked, so an answer naming another endpoint
    // or lacking an IPv4 XAddr still uses it up.
    m_vecOutstanding.erase(asked);  // one answer per Resolve
    auto ep = std::find_if(msg.vecEndpoints.begin(), msg.vecEndpoints.end(),
                           [&](const WsdEndpoint& e) { return e.strAddress == endpoint; });
    if (ep == msg.vecEndpoints.end() || ep->strIP.empty()) return false;
    WsdEndpoint found = std::move(*ep);
    msg.vecEndpoints.assign(1, found);
    // The order deque grows only for a new key, so a refreshed entry keeps its place and eviction
    // drops the first inserted, not the least recently used.
    if (!m_mapKnown.count(endpoint)) {
        if (m_mapKnown.size() >= kMaxKnown) {
            m_mapKnown.erase(m_dqKnownOrder.front());
            m_dqKnownOrder.pop_front();
        }
        m_dqKnownOrder.push_back(endpoint);
    }
    m_mapKnown[endpoint] = Known{found.strXAddr, found.strIP, found.nPort};
    return true;
}

void CResolveBook::Forget(const std::string& strEndpoint) {
    // An unknown endpoint has nothing in the order deque either, so the scan is skipped.
    if (m_mapKnown.erase(strEndpoint) == 0) return;
    std::erase(m_dqKnownOrder, strEndpoint);
}

void CResolveBook::Clear() {
    m_vecOutstanding.clear();
    m_vecAskedThisRound.clear();
    m_mapKnown.clear();
    m_dqKnownOrder.clear();
    m_nRound = 0;
}

}  // namespace zv::wsd

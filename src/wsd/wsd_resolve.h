// CResolveBook: the finder's bookkeeping for devices that answer without an address. A
// ProbeMatch or Hello without a usable XAddr (a PC's responder sends none) is followed by a
// Resolve for its endpoint; the device's ResolveMatches then carries the XAddrs. The book
// says when a Resolve is due (at most one per endpoint per probe round, at most
// kMaxOutstanding unanswered), accepts only ResolveMatches that answer one of them for the
// endpoint asked, and remembers the addresses learnt so later rounds show them at once.
// It does no I/O and is used by the finder's thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "wsd/wsd_message.h"

namespace zv::wsd {

class CResolveBook {
public:
    static constexpr size_t kMaxOutstanding = 64;
    static constexpr size_t kMaxKnown = 256;

    // A probe round began: each endpoint may be resolved once more, and Resolves older
    // than the round before are given up.
    void NewRound();
    // ep came from nFrom (network order) without an address. Fills strIP, nPort and
    // strXAddr: from what the device resolved to before, when it still answers from that
    // address; else strIP = the sender and nPort 0. Returns the MessageID of the Resolve to
    // send now, or "" when none is due.
    std::string Fill(WsdEndpoint& ep, uint32_t nFrom);
    // A ResolveMatches: true when it answers an outstanding Resolve of ours with an address
    // for the endpoint asked. msg is then left holding that endpoint alone, remembered.
    bool Accept(WsdMessage& msg);
    // The device said Bye: what it resolved to is no longer known.
    void Forget(const std::string& strEndpoint);
    void Clear();

    size_t Outstanding() const { return m_vecOutstanding.size(); }

private:
    struct Asked {
        std::string strMessageId, strEndpoint;
        uint64_t nRound;
    };
    struct Known {
        std::string strXAddr, strIP;
        uint16_t nPort;
    };
    std::vector<Asked> m_vecOutstanding;
    std::vector<std::string> m_vecAskedThisRound;
    std::map<std::string, Known> m_mapKnown;
    std::deque<std::string> m_dqKnownOrder;  // oldest first, for the bound
    uint64_t m_nRound = 0;
};

// The dotted form of an IPv4 address in network byte order.
std::string DottedOf(uint32_t nAddr);

}  // namespace zv::wsd

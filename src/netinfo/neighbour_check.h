// Whether anything on the adapter's link answers for an address, asked before a camera is
// moved onto it. Needs no privilege: on Linux a datagram to the address makes the kernel
// resolve it, and the kernel's neighbour entry (read through netlink) tells the answer; on
// Windows SendARP asks. Addresses of a batch are checked at the same time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/socket_compat.h"

enum class NeighbourState {
    kFree,     // nobody answered for it within the time
    kTaken,    // a device answered: byMac holds its link-layer address
    kUnknown,  // could not be decided (no link, not on the adapter's subnet, an error)
};

struct NeighbourAnswer {
    NeighbourState nState = NeighbourState::kUnknown;
    uint8_t byMac[6] = {};
};

// At most about kNeighbourWaitMs in all, however many addresses.
constexpr uint32_t kNeighbourWaitMs = 3000;

// One answer per address of vecTargets (network byte order), in the same order; the
// adapter is the one whose address is adapterAddr.
std::vector<NeighbourAnswer> CheckNeighbours(in_addr adapterAddr,
                                             const std::vector<in_addr>& vecTargets,
                                             uint32_t nWaitMs = kNeighbourWaitMs);

// What each platform gives the neighbour check (neighbour_check.cpp decides the rest): the
// adapter that holds an address, and the asking of the link.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "netinfo/neighbour_check.h"

// The adapter a check runs on.
struct NeighbourAdapter {
    in_addr addr{};
    uint32_t nAddr = 0, nMask = 0;  // host byte order
    uint8_t byMac[6] = {};
    unsigned nIndex = 0;   // the interface's index
    std::string strName;   // and name, where the platform has one
};

// The adapter holding addr; false when none does or it is a loopback.
bool FindNeighbourAdapter(in_addr addr, NeighbourAdapter& out);

// Asks the link, within about nWaitMs, who answers for vecTargets[i] of every i in toAsk
// (each on the adapter's subnet), and writes what it learns into answers[i]; what stays
// undecided is left as it is.
void AskLink(const NeighbourAdapter& ad, const std::vector<in_addr>& vecTargets,
             const std::vector<size_t>& toAsk, uint32_t nWaitMs,
             std::vector<NeighbourAnswer>& answers);

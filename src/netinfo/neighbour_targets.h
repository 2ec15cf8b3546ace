// The part of the neighbour check the platforms share (neighbour_check.cpp): which
// addresses the adapter answers for itself and which must be asked on its link.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "netinfo/neighbour_check.h"

// The adapter a check runs on.
struct NeighbourAdapter {
    uint32_t nAddr = 0, nMask = 0;  // host byte order
    uint8_t byMac[6] = {};
};

// Answers the targets the adapter decides alone (its own address: taken, by its own MAC;
// off its subnet, or the subnet's network or broadcast address: unknown) into answers,
// and returns the indexes of the others, to be asked on the link.
std::vector<size_t> SortTargets(const NeighbourAdapter& ad, const std::vector<in_addr>& vecTargets,
                                std::vector<NeighbourAnswer>& answers);

#include <cstring>

#include "netinfo/neighbour_targets.h"

std::vector<size_t> SortTargets(const NeighbourAdapter& ad, const std::vector<in_addr>& vecTargets,
                                std::vector<NeighbourAnswer>& answers) {
    const uint32_t nNet = ad.nAddr & ad.nMask, nBcast = nNet | ~ad.nMask;
    std::vector<size_t> toAsk;
    for (size_t i = 0; i < vecTargets.size(); ++i) {
        uint32_t t = ntohl(vecTargets[i].s_addr);
        if (t == ad.nAddr) {
            answers[i].nState = NeighbourState::kTaken;
            std::memcpy(answers[i].byMac, ad.byMac, 6);
        } else if ((t & ad.nMask) == nNet && t != nNet && t != nBcast) {
            toAsk.push_back(i);
        }
    }
    return toAsk;
}

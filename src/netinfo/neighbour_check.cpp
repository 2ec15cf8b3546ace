// The check's course, the same on every platform: the adapter answers for itself and for
// what is off its subnet; everything else goes to the link.
#include <cstring>

#include "netinfo/neighbour_targets.h"

namespace {

// Answers the targets the adapter decides alone (its own address: taken, by its own MAC;
// off its subnet, or the subnet's network or broadcast address: unknown) and returns the
// indexes of the others.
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

}  // namespace

std::vector<NeighbourAnswer> CheckNeighbours(in_addr adapterAddr,
                                             const std::vector<in_addr>& vecTargets,
                                             uint32_t nWaitMs) {
    std::vector<NeighbourAnswer> answers(vecTargets.size());
    NeighbourAdapter ad;
    if (vecTargets.empty() || !FindNeighbourAdapter(adapterAddr, ad)) return answers;
    const std::vector<size_t> toAsk = SortTargets(ad, vecTargets, answers);
    if (!toAsk.empty()) AskLink(ad, vecTargets, toAsk, nWaitMs, answers);
    return answers;
}

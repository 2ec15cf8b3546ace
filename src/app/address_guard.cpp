/*
 * Plans one-key address changes for cameras while asking the network whether the planned addresses
 * are in use. PlanGuardedOneKeySets plans every camera, asks about each planned address not yet
 * asked plus up to kGuardSpares free addresses after it, then replans with the taken answers. It
 * repeats this for at most kRounds checks. It then marks plans whose address was not answered free
 * and records the taken addresses each plan passed. PlanGuardedOneKey and CheckNewAddress apply
 * the same checker to one camera, and GuardedPlanNotes turns the outcome into texts.
 */
#include "app/address_guard.h"

#include <cstring>
#include <set>

#include "app/main_texts.h"
#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/camera_list.h"

namespace {

// Text ids for ArgText, which fills %1 and %2 from its list.
constexpr int kSkippedText = 440;    // "%1 answered by %2: skipped"
constexpr int kUncheckedText = 441;  // "%1 could not be checked"
constexpr int kRefusedText = 442;    // "%1 is in use by %2: not changed"
constexpr int kGoingOnText = 443;    // "%1 could not be checked: going on"

// Rounds of checks at most: the first checks every plan with its spares, a further one
// only what a long run of taken addresses pushed past them.
constexpr int kRounds = 3;

// Turns a host-order address into network order.
in_addr InAddr(uint32_t a) {
    in_addr x{};
    x.s_addr = htonl(a);
    return x;
}

std::wstring MacOf(const NeighbourAnswer& a) { return MacText(a.byMac); }

using Answers = std::map<uint32_t, NeighbourAnswer>;

// Only kTaken counts. Other states and unasked addresses do not.
bool TakenIn(const Answers& known, uint32_t a) {
    auto it = known.find(a);
    return it != known.end() && it->second.nState == NeighbourState::kTaken;
}

// Plans every camera in order in a copy of space with the answered addresses taken too.
void PlanAll(const std::vector<CameraEntry>& cams, const NetCardEntry& card, AddressSpace space,
             const Answers& known, std::vector<GuardedPlan>& out, AddressSpace& after) {
    // space is a copy, so the caller's set stays untouched.
    for (const auto& [a, answer] : known)
        if (answer.nState == NeighbourState::kTaken) space.setTaken.insert(a);
    for (size_t i = 0; i < cams.size(); ++i) {
        // Reset because this runs again every round.
        out[i] = GuardedPlan{};
        out[i].nPlan = PlanFreeOneKeySet(cams[i], card, space, out[i].plan);
    }
    // The space after all plans. NextBatch searches it for spares.
    after = std::move(space);
}

// Only an ONEKEY_PLANNED plan has an address. A parse failure also gives nullopt.
std::optional<uint32_t> Planned(const GuardedPlan& p) {
    if (p.nPlan != ONEKEY_PLANNED) return std::nullopt;
    return ParseIpv4(p.plan.plan.strIP);
}

// The planned addresses not asked about yet, each with the free addresses after it.
std::vector<uint32_t> NextBatch(const std::vector<GuardedPlan>& plans, AddressSpace space,
                                const Answers& known) {
    // The set drops duplicates and keeps ascending order, and the checker is asked in that order.
    std::set<uint32_t> batch;
    for (const GuardedPlan& p : plans) {
        std::optional<uint32_t> a = Planned(p);
        // A planned address already asked is skipped along with its spares.
        if (!a || known.count(*a)) continue;
        batch.insert(*a);
        for (size_t n = 0; n < kGuardSpares; ++n) {
            std::optional<uint32_t> spare = NextFreeAddress(*a + 1, space);
            if (!spare) break;
            // Marking each spare taken in this local copy makes the next search find the following
            // free address.
            space.setTaken.insert(*spare);
            if (!known.count(*spare)) batch.insert(*spare);
        }
    }
    return {batch.begin(), batch.end()};
}

// The answered addresses between the rule's address and the planned one, in the order
// the plan passed them.
void NoteSkipped(GuardedPlan& p, const AddressSpace& space, const Answers& known) {
    std::optional<uint32_t> rule = ParseIpv4(p.plan.strRuleIP), to = Planned(p);
    if (!rule || !to || *rule == *to) return;
    const uint32_t first = space.nNetwork + 1, last = space.nBroadcast - 1;
    // A rule address outside the host range starts the walk at the first host.
    uint32_t a = (*rule < first || *rule > last) ? first : *rule;
    // Walks up, wrapping from the last host to the first, until it reaches the planned address.
    // With a /24 network, rule .250 and plan .3, it visits .250 to .254, then .1 and .2. The bound
    // stops the walk after one full lap.
    for (uint64_t n = 0; a != *to && n <= uint64_t(last - first); ++n) {
        if (TakenIn(known, a)) p.vecSkipped.emplace_back(Ipv4Text(a), MacOf(known.at(a)));
        a = a == last ? first : a + 1;
    }
}

}  // namespace

NeighbourChecker SystemNeighbourChecker() {
    return [](in_addr adapter, const std::vector<in_addr>& targets) {
        return CheckNeighbours(adapter, targets);
    };
}

std::vector<GuardedPlan> PlanGuardedOneKeySets(const std::vector<CameraEntry>& cams,
                                               const NetCardEntry& card, const AddressSpace& space,
                                               const NeighbourChecker& check) {
    std::vector<GuardedPlan> plans(cams.size());
    // Without an adapter address nothing is asked. The loop then ends after the first plan, and
    // every plan is marked unchecked.
    const std::optional<uint32_t> adapter = ParseIpv4(card.strIP);
    Answers known;
    AddressSpace after;
    for (int round = 0;; ++round) {
        PlanAll(cams, card, space, known, plans, after);
        std::vector<uint32_t> batch = adapter ? NextBatch(plans, after, known) : std::vector<uint32_t>{};
        // The break comes before checking, so at most kRounds checks happen, and the final plans
        // reflect every answer.
        if (batch.empty() || round == kRounds) break;
        std::vector<in_addr> targets;
        for (uint32_t a : batch) targets.push_back(InAddr(a));
        std::vector<NeighbourAnswer> answers = check(InAddr(*adapter), targets);
        for (size_t i = 0; i < batch.size(); ++i)
            known[batch[i]] = i < answers.size() ? answers[i] : NeighbourAnswer{};
    }
    for (GuardedPlan& p : plans) {
        std::optional<uint32_t> a = Planned(p);
        if (!a) continue;
        auto it = known.find(*a);
        // Only a kFree answer clears the flag.
        p.bUnchecked = it == known.end() || it->second.nState != NeighbourState::kFree;
        // Uses the original space, not the one after planning.
        NoteSkipped(p, space, known);
    }
    return plans;
}

GuardedPlan PlanGuardedOneKey(const CameraEntry& cam, const NetCardEntry& card,
                              const std::vector<CameraEntry>& listed, const NeighbourChecker& check) {
    std::optional<AddressSpace> space = SpaceOf(card);
    if (!space) {
        GuardedPlan none;
        none.nPlan = ONEKEY_NO_SUBNET;
        return none;
    }
    TakeCameraAddresses(*space, listed, &cam);
    // Plans a one-element list and returns its only entry.
    return PlanGuardedOneKeySets({cam}, card, *space, check)[0];
}

std::vector<std::wstring> GuardedPlanNotes(const GuardedPlan& plan) {
    std::vector<std::wstring> notes;
    for (const auto& [ip, mac] : plan.vecSkipped) notes.push_back(ArgText(kSkippedText, {ip, mac}));
    if (plan.nPlan == ONEKEY_PLANNED && plan.bUnchecked)
        notes.push_back(ArgText(kUncheckedText, {plan.plan.plan.strIP}));
    return notes;
}

AddressVerdict CheckNewAddress(const CameraEntry& cam, const std::wstring& strNewIP,
                               const NetCardEntry& card, const NeighbourChecker& check) {
    AddressVerdict v;
    std::optional<uint32_t> to = ParseIpv4(strNewIP);
    std::optional<uint32_t> from = ParseIpv4(zv::FieldText(cam.params.szIP));
    // An unparseable new address, or one equal to the current address, returns the default verdict
    // with no check.
    if (!to || (from && *from == *to)) return v;
    std::optional<uint32_t> adapter = ParseIpv4(card.strIP);
    NeighbourAnswer a;
    if (adapter) {
        std::vector<NeighbourAnswer> got = check(InAddr(*adapter), {InAddr(*to)});
        if (!got.empty()) a = got[0];
    }
    // The camera's own answer (it may already be there) is no reason to refuse.
    if (a.nState == NeighbourState::kTaken && std::memcmp(a.byMac, cam.params.byMacAddr, 6) != 0) {
        v.bAllowed = false;
        v.strNote = ArgText(kRefusedText, {Ipv4Text(*to), MacOf(a)});
    } else if (a.nState == NeighbourState::kUnknown) {
        v.strNote = ArgText(kGoingOnText, {Ipv4Text(*to)});
    }
    return v;
}

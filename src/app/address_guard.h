// No camera is moved onto an address that something on the link already answers for: a
// device the list never shows (another maker's camera, a recorder, a printer) would drop
// off the network. One Key Set's plan skips such addresses; an address typed by the user
// is refused. Every front end asks here.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/settings_request.h"
#include "netinfo/neighbour_check.h"

// Asks the link about addresses: one answer per target, in order (CheckNeighbours on the
// system; tests put a fake in its place).
using NeighbourChecker =
    std::function<std::vector<NeighbourAnswer>(in_addr adapter, const std::vector<in_addr>& targets)>;
NeighbourChecker SystemNeighbourChecker();

// Free addresses after each planned one that are checked in the same batch, so that a
// camera whose address turns out to be taken finds its next one without a second wait.
constexpr size_t kGuardSpares = 4;

// One camera's One Key Set after the check.
struct GuardedPlan {
    int nPlan = 0;  // ONEKEY_* as PlanFreeOneKeySet gives it
    FreeOneKeyPlan plan;
    // Addresses passed over because a device answered for them, with that device's MAC.
    std::vector<std::pair<std::wstring, std::wstring>> vecSkipped;
    bool bUnchecked = false;  // nothing could tell whether the planned address is free
};

// Plans One Key Set for each camera of cams in order, in space (the adapter card's subnet
// with its taken addresses), never onto an address a device answers for: every planned
// address and its spares are checked in one batch; an address that could not be checked
// is kept, marked bUnchecked.
std::vector<GuardedPlan> PlanGuardedOneKeySets(const std::vector<CameraEntry>& cams,
                                               const NetCardEntry& card, const AddressSpace& space,
                                               const NeighbourChecker& check);

// PlanOneKeyForCamera with the check: listed are the cameras of the list.
GuardedPlan PlanGuardedOneKey(const CameraEntry& cam, const NetCardEntry& card,
                              const std::vector<CameraEntry>& listed, const NeighbourChecker& check);

// What the plan's check found, a line each (none when nothing): the addresses skipped
// with the MACs that answered, and that the planned address could not be checked.
std::vector<std::wstring> GuardedPlanNotes(const GuardedPlan& plan);

// A new address the user typed for camera cam.
struct AddressVerdict {
    bool bAllowed = true;
    std::wstring strNote;  // why it is refused, or that it could not be checked; "" when free
};
// Checked when strNewIP differs from the camera's address: refused when a device answers
// for it (the note names its MAC), allowed with a note when it cannot be checked.
AddressVerdict CheckNewAddress(const CameraEntry& cam, const std::wstring& strNewIP,
                               const NetCardEntry& card, const NeighbourChecker& check);

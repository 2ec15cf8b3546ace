// Where cameras sit relative to the PC: cameras outside the adapter's subnet (not
// reachable over HTTP) or sharing one address with another camera or the PC, and the
// free address that moves a camera into the subnet without creating such a conflict.
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_text.h"
#include "camlist/onekey_plan.h"
#include "discovery/camera_types.h"
#include "netinfo/net_card_info.h"

// The one strict dotted IPv4 reader of the program.
using zv::ParseIpv4;
std::wstring Ipv4Text(uint32_t addr);

struct CameraFlags {
    bool bOutsideSubnet = false;
    bool bAddressConflict = false;
    bool operator==(const CameraFlags&) const = default;
};

// One flag pair per row, in list order. Outside: the address is not in the adapter's
// subnet (an adapter without a usable address and mask flags nothing). Conflict: another
// camera (another MAC) or the PC has the same address, or a device found by WS-Discovery
// does that is not the same box (its MAC scope, if any, names another MAC); a device row
// is flagged when one of our cameras conflicts with it.
std::vector<CameraFlags> FlagCameras(const std::vector<CameraEntry>& cams,
                                     const NetCardEntry& card);

// The adapter's subnet and the addresses no camera may be given.
struct AddressSpace {
    uint32_t nNetwork = 0;
    uint32_t nBroadcast = 0;
    // PC, gateway, DNS servers, network and broadcast, listed cameras, planned addresses
    std::set<uint32_t> setTaken;
};

// The subnet of the adapter, with the PC, the gateway, the DNS servers and the subnet's
// network and broadcast addresses taken; nullopt when the
// adapter's address or mask is unusable.
std::optional<AddressSpace> SpaceOf(const NetCardEntry& card);
// Every listed row's address taken (devices' too), except the entry skip (MAC and
// address) itself.
void TakeCameraAddresses(AddressSpace& space, const std::vector<CameraEntry>& cams,
                         const CameraEntry* skip);
// nStart when it is a free host address of the subnet, else the next free one counting
// up (past the broadcast address it goes on at the network's first host); nullopt when
// the subnet has none.
std::optional<uint32_t> NextFreeAddress(uint32_t nStart, const AddressSpace& space);

// Results of PlanFreeOneKeySet besides PlanOneKeySet's.
constexpr int ONEKEY_NO_FREE_ADDRESS = 4;

// One Key Set that never creates a conflict: the plan by the One Key Set rule, with its
// address replaced by NextFreeAddress when the rule's address is taken (or outside the
// subnet). strRuleIP is the rule's own address; bProposed tells that it was replaced.
struct FreeOneKeyPlan {
    OneKeyPlan plan;
    std::wstring strRuleIP;
    bool bProposed = false;
};
int PlanFreeOneKeySet(const CameraEntry& cam, const NetCardEntry& card, AddressSpace& space,
                      FreeOneKeyPlan& out);

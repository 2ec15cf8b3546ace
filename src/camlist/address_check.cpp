#include "camlist/address_check.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/camera_list.h"

namespace {

std::optional<uint32_t> CameraAddress(const CameraEntry& e) {
    return ParseIpv4(zv::FieldText(e.params.szIP));
}

// A mask is usable when its ones are contiguous from the top and leave room for hosts.
bool UsableMask(uint32_t mask) {
    uint32_t inv = ~mask;
    return mask != 0 && (inv & (inv + 1)) == 0 && inv >= 3;
}

}  // namespace

std::wstring Ipv4Text(uint32_t a) {
    wchar_t buf[20];
    std::swprintf(buf, 20, L"%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
    return buf;
}

std::vector<CameraFlags> FlagCameras(const std::vector<CameraEntry>& cams,
                                     const NetCardEntry& card) {
    std::vector<CameraFlags> flags(cams.size());
    std::optional<uint32_t> pc = ParseIpv4(card.strIP);
    std::optional<uint32_t> mask = ParseIpv4(card.strMask);
    bool bSubnet = pc && mask && *pc != 0 && UsableMask(*mask);
    // Our cameras' MACs and the devices' MACs (0: the device gave none) at each address.
    // Two of our MACs at one address conflict; so do one of ours and a device that is not
    // the same box (its MAC scope names another MAC, or none). Devices among themselves
    // and a device at the PC's address (the PC announcing itself) do not.
    std::map<uint32_t, std::set<uint64_t>> camsAt, devicesAt;
    auto macOf = [](const CameraEntry& e) {
        uint64_t mac = 0;
        for (uint8_t b : e.params.byMacAddr) mac = mac << 8 | b;
        return mac;
    };
    for (const CameraEntry& e : cams)
        if (auto a = CameraAddress(e)) (IsDeviceRow(e) ? devicesAt : camsAt)[*a].insert(macOf(e));
    auto othersAt = [](const std::map<uint32_t, std::set<uint64_t>>& at, uint32_t a,
                       uint64_t mac) {
        auto it = at.find(a);
        return it != at.end() && (it->second.size() > 1 || !it->second.count(mac));
    };
    for (size_t i = 0; i < cams.size(); ++i) {
        std::optional<uint32_t> a = CameraAddress(cams[i]);
        // An address that does not even read as one cannot be reached either.
        flags[i].bOutsideSubnet = bSubnet && (!a || (*a & *mask) != (*pc & *mask));
        if (!a) continue;
        const uint64_t mac = macOf(cams[i]);
        flags[i].bAddressConflict =
            IsDeviceRow(cams[i])
                ? othersAt(camsAt, *a, mac)
                : (pc && *a == *pc) || othersAt(camsAt, *a, mac) || othersAt(devicesAt, *a, mac);
    }
    return flags;
}

std::optional<AddressSpace> SpaceOf(const NetCardEntry& card) {
    std::optional<uint32_t> pc = ParseIpv4(card.strIP);
    std::optional<uint32_t> mask = ParseIpv4(card.strMask);
    if (!pc || !mask || *pc == 0 || !UsableMask(*mask)) return std::nullopt;
    AddressSpace space;
    space.nNetwork = *pc & *mask;
    space.nBroadcast = space.nNetwork | ~*mask;
    // Besides the PC: its gateway and DNS servers (a camera at one of them would cut the
    // PC off from it) and the subnet's own network and broadcast addresses.
    space.setTaken.insert(*pc);
    space.setTaken.insert(space.nNetwork);
    space.setTaken.insert(space.nBroadcast);
    for (const std::wstring* s : {&card.strGateway, &card.strDns1, &card.strDns2})
        if (auto a = ParseIpv4(*s)) space.setTaken.insert(*a);
    return space;
}

void TakeCameraAddresses(AddressSpace& space, const std::vector<CameraEntry>& cams,
                         const CameraEntry* skip) {
    for (const CameraEntry& e : cams) {
        if (skip && std::memcmp(e.params.byMacAddr, skip->params.byMacAddr, 6) == 0 &&
            zv::FieldText(e.params.szIP) == zv::FieldText(skip->params.szIP))
            continue;
        if (auto a = CameraAddress(e)) space.setTaken.insert(*a);
    }
}

std::optional<uint32_t> NextFreeAddress(uint32_t nStart, const AddressSpace& space) {
    const uint32_t first = space.nNetwork + 1, last = space.nBroadcast - 1;
    uint32_t a = (nStart < first || nStart > last) ? first : nStart;
    for (uint64_t n = 0; n <= static_cast<uint64_t>(last - first); ++n) {
        if (!space.setTaken.count(a)) return a;
        a = a == last ? first : a + 1;
    }
    return std::nullopt;
}

int PlanFreeOneKeySet(const CameraEntry& cam, const NetCardEntry& card, AddressSpace& space,
                      FreeOneKeyPlan& out) {
    int rc = PlanOneKeySet(cam, card, out.plan);
    if (rc != ONEKEY_PLANNED) return rc;
    out.strRuleIP = out.plan.strIP;
    uint32_t rule = *ParseIpv4(out.plan.strIP);  // the plan is four numbers 0-255
    std::optional<uint32_t> free = NextFreeAddress(rule, space);
    if (!free) return ONEKEY_NO_FREE_ADDRESS;
    out.bProposed = *free != rule;
    out.plan.strIP = Ipv4Text(*free);
    space.setTaken.insert(*free);
    return ONEKEY_PLANNED;
}

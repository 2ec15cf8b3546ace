// What every front end sends for a settings change: the request built from the camera the
// list shows, the fields the user edited and the account, after the checks of
// settings_checks.h; and One Key Set's plan for one camera. Plain functions, no toolkit:
// the window's presenter and zarvon-cli call the same.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camlist/address_check.h"
#include "discovery/camera_types.h"
#include "netinfo/net_card_info.h"

// The fields of a settings request the user changed, as typed; an empty optional keeps
// the camera's own value.
struct SettingsEdits {
    std::optional<std::wstring> name, port, ip, mask, gateway, dns1, dns2;
    std::optional<int8_t> dhcp;  // 1 DHCP, 0 fixed address
};

// The checks that need no camera: the port, the name's length, each address and the mask
// as addresses (the host-address rule needs the camera's mask, see BuildSettingsRequest).
// False with the message in strWhy.
bool CheckSettingsEdits(const SettingsEdits& edits, std::wstring& strWhy);

// The request for camera cam: its own block with the edits and the account written in,
// every other field (MAC, UID, reserved bytes) as the camera sent it. Refused, with the
// message, when an edit fails CheckSettingsEdits, when the account or password does not
// fit, or when a fixed-address camera would get an address that is no usable host
// address for its mask (the edited mask, else its own); then out is not touched.
bool BuildSettingsRequest(const CameraEntry& cam, const SettingsEdits& edits,
                          std::wstring_view strUser, std::wstring_view strPwd, CameraEntry& out,
                          std::wstring& strWhy);

// The adapter has no usable address and mask: One Key Set has no subnet to plan in.
constexpr int ONEKEY_NO_SUBNET = 5;

// One Key Set for camera cam into the subnet of adapter card: the rule's address, or the
// next free one when another listed camera, the PC, the gateway or a DNS server has it.
// ONEKEY_PLANNED, ONEKEY_DHCP, ONEKEY_BAD_ADDRESS, ONEKEY_NO_FREE_ADDRESS or
// ONEKEY_NO_SUBNET.
int PlanOneKeyForCamera(const CameraEntry& cam, const NetCardEntry& card,
                        const std::vector<CameraEntry>& listed, FreeOneKeyPlan& out);

// The One Key Set request: cam's block with the plan's five addresses and the account;
// the name, the port and the network mode stay the camera's. False with the message when
// the account or password does not fit.
bool BuildOneKeyRequest(const CameraEntry& cam, const OneKeyPlan& plan, std::wstring_view strUser,
                        std::wstring_view strPwd, CameraEntry& out, std::wstring& strWhy);

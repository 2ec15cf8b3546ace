/*
 * Turns a found camera and typed credentials into the fixed-size UpgradeTarget record, moves a
 * target to a new address, and stores a task's version key; texts pass through the OEM code page
 * and bounded field copies.
 */
#include "upgrade/upgrade_target.h"

#include <cstdio>
#include <cstring>

#include "base/fixed_field.h"
#include "base/text_conv.h"

namespace upg {

int FillUpgradeTarget(UpgradeTarget& target, const CameraEntry& entry, std::wstring_view account,
                      std::wstring_view password) {
    // Zeroing first is what leaves both credential fields empty on the early return below.
    std::memset(&target, 0, sizeof target);
    const CameraParams& p = entry.params;
    zv::CopyToField(target.szHost, zv::FieldText(p.szIP));
    target.nPort = p.nHttpPort;
    target.bDhcp = p.bDhcp;
    const uint8_t* m = p.byMacAddr;
    // The six bytes become upper-case hex pairs; for example, bytes 00 1A 2B 3C 4D 5E give
    // "00:1A:2B:3C:4D:5E".
    std::snprintf(target.szMac, sizeof target.szMac, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1],
                  m[2], m[3], m[4], m[5]);
    std::string a = zv::WideToOem(account);
    std::string w = zv::WideToOem(password);
    // The terminating zero needs a byte, so a 63-byte account fits the 64-byte field and a 64-byte
    // one does not.
    if (a.size() >= sizeof target.szAccount || w.size() >= sizeof target.szPassword) return 0;
    zv::CopyToField(target.szAccount, a);
    zv::CopyToField(target.szPassword, w);
    return 1;
}

bool UpdateTargetAddress(UpgradeTarget& target, const std::wstring& ip, int port) {
    std::string host = zv::WideToOem(ip);
    if (host == zv::FieldText(target.szHost) && port == target.nPort) return false;
    zv::CopyToField(target.szHost, host);
    target.nPort = port;
    return true;
}

void FillVersionKey(UpgradeTask& task, std::string_view version) {
    // A 31-byte version fits szVersionKey[32] with its zero; a 32-byte one is stored as empty.
    zv::CopyToField(task.szVersionKey,
                    version.size() < sizeof task.szVersionKey ? version : std::string_view());
}

}  // namespace upg

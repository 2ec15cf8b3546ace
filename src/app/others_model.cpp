#include "app/others_model.h"

#include <cstring>

#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/camera_list.h"

OthersValues COthersModel::ValuesOf(const CameraEntry* pEntry) {
    OthersValues v;
    if (!pEntry) return v;
    const CameraParams& p = pEntry->params;
    // A device row shows what is known; its Manual Upgrade stays off.
    v.bEnabled = !IsDeviceRow(*pEntry);
    // Each field up to its first zero byte, never past its end.
    v.strVersion = zv::AnsiToWide(zv::FieldText(p.szVersion, sizeof p.szVersion));
    v.strMac = RowMacText(*pEntry);
    v.strDdnsPwd =
        zv::AnsiToWide(zv::FieldText(pEntry->extra.szDdnsPwd, sizeof pEntry->extra.szDdnsPwd));
    return v;
}

void COthersModel::ShowCamera(const CameraEntry* pEntry) {
    if (pEntry)
        m_entry = *pEntry;
    else
        m_entry.reset();
    m_view.SetValues(ValuesOf(pEntry));
}

void COthersModel::CameraRefreshed(const CameraEntry& entry) {
    if (!m_entry || std::memcmp(entry.params.byMacAddr, m_entry->params.byMacAddr,
                                sizeof entry.params.byMacAddr) != 0)
        return;
    ShowCamera(&entry);
}

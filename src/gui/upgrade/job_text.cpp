#include "gui/upgrade/job_text.h"

#include "camlist/camera_list.h"
#include "gui/app/zarvon_dlg.h"

namespace upgui {

int CWindowDirectory::FindCameraByMac(std::wstring_view strMac, std::wstring& strIP, int& nPort) {
    return m_pDlg->FindCameraByMac(strMac, strIP, nPort);
}

std::wstring MacText(const CameraParams& params) { return ::MacText(params.byMacAddr); }

}  // namespace upgui

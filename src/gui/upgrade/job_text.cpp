/*
 * Applies the camera list's MAC formatter to a CameraParams' MAC bytes.
 */
#include "gui/upgrade/job_text.h"

#include "camlist/camera_list.h"

namespace upgui {

std::wstring MacText(const CameraParams& params) { return ::MacText(params.byMacAddr); }

}  // namespace upgui

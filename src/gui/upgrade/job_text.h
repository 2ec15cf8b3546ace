// The MAC text the upgrade windows key the account memory by.
#pragma once
#include <string>

#include "discovery/camera_types.h"

namespace upgui {

// "%02X:..." of the MAC bytes, as the job and the account memory name the camera.
std::wstring MacText(const CameraParams& params);

}  // namespace upgui

// Opening a camera's web page, one way for every front end: the double-click on a row and
// the General page's Open button both end here.
#pragma once
#include <string>
#include <string_view>

#include "app/ports.h"

// The address the General page's Open button opens: its web-address field without blanks
// at either end, bounded as the camera's 128-byte field (in the system's 8-bit code page).
std::wstring WebAddressOfField(std::wstring_view strField);
// Hands strUrl to the system; when that fails, a warning box says so and shows the
// address to copy. False when it did not open.
bool OpenWebPage(IPrompts& prompts, const std::wstring& strUrl);

// The checks every front end makes before a settings request goes out: the values the
// user typed are refused with a message that says why, never cut, wrapped or clamped.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The HTTP port: a decimal number 1-65535 (blanks around it allowed). On refusal strWhy
// holds the message.
bool CheckPortText(std::wstring_view text, uint16_t& nPort, std::wstring& strWhy);
// The account and the password each fit the camera's fields (31 bytes in the code page
// they are sent in).
bool CheckCredentials(std::wstring_view strUser, std::wstring_view strPwd, std::wstring& strWhy);
// A subnet mask: four numbers 0-255 whose ones are contiguous from the top and leave
// room for hosts.
bool CheckMask(std::wstring_view strMask, std::wstring& strWhy);
// An address a camera with this mask can be given: four numbers 0-255, not 0.x.x.x,
// loopback, multicast or reserved, and not its subnet's network or broadcast address.
bool CheckHostAddress(std::wstring_view strIP, std::wstring_view strMask, std::wstring& strWhy);
// A gateway or DNS server address: empty or 0.0.0.0 (none), or a unicast address.
bool CheckServerAddress(std::wstring_view strIP, std::wstring& strWhy);

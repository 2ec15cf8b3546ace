// Texts the main window composes from the string table, without a toolkit.
#pragma once
#include <initializer_list>
#include <string>

#include "camlist/address_check.h"

// String nId with %1, %2, ... replaced by args in order.
std::wstring ArgText(int nId, std::initializer_list<std::wstring> args);
// Why a camera with these flags is marked, one reason a line ("" when none is set).
std::wstring FlagText(const CameraFlags& flags);
// FlagText on one line, for the status line.
std::wstring FlagLine(const CameraFlags& flags);

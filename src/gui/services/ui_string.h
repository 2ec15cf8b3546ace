// A string of the program's table in the language in force, as Qt text.
#pragma once
#include <QString>

#include "i18n/string_table.h"

inline QString Str(int nId) { return QString::fromStdWString(LoadStrId(nId)); }

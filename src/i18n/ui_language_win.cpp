// Windows: the user's default UI language, as the system reports it.
#include <windows.h>

#include "i18n/string_table.h"

int UserDefaultUILanguage() { return static_cast<int>(GetUserDefaultUILanguage()); }

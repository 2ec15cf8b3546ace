// The user's UI language on a system without one of its own: the locale the environment
// names, in the order the C library reads it for messages.
#include <cstdlib>
#include <string_view>

#include "i18n/string_table.h"

int UserDefaultUILanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string_view v(value);
        return LanguageIdOfLocaleName(v.substr(0, v.find(':')));
    }
    return 1033;
}

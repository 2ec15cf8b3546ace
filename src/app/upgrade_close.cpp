#include "app/upgrade_close.h"

#include "i18n/string_table.h"

bool AskStopUpgrade(IPrompts& prompts, bool bRunning, bool bOrderAccepted) {
    if (!bRunning) return true;
    // An accepted order cannot be called back: the camera installs whatever we do.
    return prompts.Box(BoxKind::Question, LoadStrId(bOrderAccepted ? 305 : 198));
}

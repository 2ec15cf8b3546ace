// Closing a window (or changing what it searches) while an upgrade job runs, one way for
// the main window and the upgrade dialogs of every front end.
#pragma once
#include "app/ports.h"

// True when the window may go on: no job runs, or the user agreed to stop it. Once the
// camera took the order or the file, the question says that the camera installs it
// whatever the window does.
bool AskStopUpgrade(IPrompts& prompts, bool bRunning, bool bOrderAccepted);

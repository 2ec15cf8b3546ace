// The control tables of the Smart Upgrade page (template 132) and the manual upgrade
// dialog (template 133), as every front end renders them.
#pragma once
#include "app/dialog_schema.h"

// The manual dialog's upload progress bar: a row under the status line.
constexpr int kIdUploadBar = 1074;

extern const DlgTemplate kSmartUpgradeTemplate;
extern const DlgTemplate kManualUpgradeTemplate;

/*
 * Tab pages use the same small dialog font as the login dialog.
 */
#include "gui/pages/page_font.h"

#include "gui/pages/login_dialog.h"

QFont TabPageFont() { return SmallDialogFont(); }

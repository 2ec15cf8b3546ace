// The font of a tab page: the 8-point template font, never smaller. The main window's
// tab control is laid out large enough for a page of 255 x 230 units of it.
#pragma once
#include <QFont>

QFont TabPageFont();

// Every tab page's template size, in units of the page font.
constexpr int kPageWidthDu = 255;
constexpr int kPageHeightDu = 230;

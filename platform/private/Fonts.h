// Font faces: the names the program asks for resolve through a substitution list to the
// faces installed here, and heights are character heights in pixels.
#pragma once

#include <QFont>

#include "TFont.h"

// Registers the substitutes once; called at start-up before any text is measured.
void InstallFontSubstitutions();
QFont ToQFont(const TFont& font);

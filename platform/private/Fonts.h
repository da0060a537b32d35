// Font faces: the names the program asks for resolve through a substitution list to the
// faces installed here, and heights are character heights in pixels.
#pragma once

#include <QFont>

#include "TFont.h"

// Registers the substitutes once; called at start-up before any text is measured.
void InstallFontSubstitutions();
QFont ToQFont(const TFont& font);

// A bold font whose face has no bold of its own is drawn as the regular face with its outline
// thickened by Emboldening pixels and each character's advance grown by as much; for any other
// font Emboldening is 0 and Font is drawn as it is.
struct DrawnFont {
    QFont Font;
    qreal Emboldening = 0;
};
DrawnFont ToDrawnFont(const TFont& font);

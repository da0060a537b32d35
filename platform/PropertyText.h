// The values of a form definition's properties as the components read them: whole numbers
// and colours. Each throws EReadError naming the text when it is not one.
#pragma once

#include "Exceptions.h"  // String
#include "Graphics.h"

// "144", "-48".
int IntegerFromText(const String& text);

// "clRed", "clWhite", "clBlack", "clWindowText", "$000000FF" (hexadecimal), "255".
TColor ColorFromText(const String& text);

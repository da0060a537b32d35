#include "TFont.h"

#include "PropertyText.h"

bool TFont::SetProperty(const String& property, const String& value)
{
    if (property == "Name") {
        SetName(value);
    } else if (property == "Height") {
        // The old definitions write a character height as a negative number.
        int h = IntegerFromText(value);
        SetHeight(h < 0 ? -h : h);
    } else if (property == "Style") {
        SetBold(value.find("fsBold") != String::npos);
    } else if (property == "Color") {
        SetColor(ColorFromText(value));
    } else {
        return false;
    }
    return true;
}

#include "TFont.h"

#include <charconv>

int IntegerFromText(const String& text)
{
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        throw EReadError("'" + text + "' is no whole number");
    return value;
}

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
        auto c = ColorFromText(value);
        if (!c)
            throw EReadError("'" + value + "' is no colour");
        SetColor(*c);
    } else {
        return false;
    }
    return true;
}

/*
 * Converts property text to a whole number or a colour. The entire text must match, since blanks
 * are not trimmed, and anything else throws EReadError quoting it.
 */
#include "PropertyText.h"

#include <charconv>
#include <string_view>

int IntegerFromText(const String& text)
{
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12x" leaves end short of the text's end, and a number too large for an int sets ec.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        throw EReadError("'" + text + "' is no whole number");
    return value;
}

TColor ColorFromText(const String& text)
{
    struct Named {
        std::string_view name;
        TColor color;
    };
    static constexpr Named names[] = {
        {"clBlack", clBlack}, {"clRed", clRed}, {"clWhite", clWhite}, {"clWindowText", clWindowText}};
    for (const auto& n : names)
        if (text == n.name)
            return n.color;
    // Dropping the '$' from a view leaves text whole for the error message.
    std::string_view digits = text;
    int base = 10;
    if (digits.starts_with('$')) {
        digits.remove_prefix(1);
        base = 16;
    }
    TColor value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
        throw EReadError("'" + text + "' is no colour");
    return value;
}

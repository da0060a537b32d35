/*
 * Reads a colour from one of four names or from a number, and gives nullopt for other text.
 */
#include "Graphics.h"

#include <charconv>

std::optional<TColor> ColorFromText(std::string_view text)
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
    int base = 10;
    // "$FF" and "255" both give 255, the value of clRed.
    if (text.starts_with('$')) {
        text.remove_prefix(1);
        base = 16;
    }
    TColor value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Text left over, as in "12x", or a number beyond 32 bits is refused.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Colours as the old platform wrote them: 0x00BBGGRR, red in the low byte. System colours have
// the high bit set and stand for a colour of the desktop's palette.
#pragma once

#include <cstdint>

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clWindowText = 0x80000008;

// The RGB value a colour shows as: system colours resolve to their usual values.
constexpr std::uint32_t ColorToRGB(TColor c)
{
    if (c == clWindowText)
        return clBlack;
    return c & 0x00FFFFFF;
}

// Trimming the blanks around a piece of text, for the readers of text files (the settings
// file, the form definition); each says which characters are blanks to it.
#pragma once

#include <string_view>

// True when c is one of the blanks.
constexpr bool IsBlankOf(char c, std::string_view blanks) { return blanks.find(c) != std::string_view::npos; }

// s without the blanks at its start and at its end.
constexpr std::string_view Trimmed(std::string_view s, std::string_view blanks)
{
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

static_assert(Trimmed(" \ta b\t ", " \t") == "a b");
static_assert(Trimmed(" \t ", " \t").empty());
static_assert(Trimmed("\va\v", " \t") == "\va\v");

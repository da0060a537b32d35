// The small UTF-8 reader and writer the platform's text code shares: strict about what is
// well-formed, and never failing, so text from outside always comes out as valid UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

#include "Exceptions.h"  // String

// One step of reading UTF-8: the code point at a position and how many bytes it takes.
// A byte that does not start a well-formed sequence (a stray continuation byte, an overlong
// form, a surrogate, a value above U+10FFFF, a sequence cut short) is reported as one invalid
// byte: valid == false, length == 1, codePoint == U+FFFD.
struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 0;  // 0 only at the end of the text
    bool valid = false;
};

inline constexpr char32_t ReplacementCharacter = U'\uFFFD';

// Reads the character that starts at byte pos of text (pos past the end gives length 0).
Utf8Char DecodeUtf8(std::string_view text, std::size_t pos);

// True when the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (a surrogate or a value above U+10FFFF appends U+FFFD).
void AppendUtf8(String& out, char32_t codePoint);

// Appends text, with each invalid byte replaced by U+FFFD, so that out stays valid UTF-8.
void AppendSanitizedUtf8(String& out, std::string_view text);

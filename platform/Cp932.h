// Shift-JIS (code page 932) helpers. The program keeps its text in UTF-8, but the limits it
// puts on settings ("at most 15 bytes") are counted as the text would take in CP932, the code
// page the settings file was first written in.
#pragma once

#include <cstddef>
#include <string_view>

#include "Exceptions.h"  // String
#include "Utf8.h"        // the text these helpers read

// Decodes CP932 bytes to UTF-8. A byte or byte pair that CP932 does not define becomes U+FFFD,
// one for each byte skipped, and decoding goes on with the next byte, so a bad lead byte never
// swallows the ASCII character after it.
String Cp932ToUtf8(std::string_view cp932);

// The number of bytes a CP932 character takes: 1 for ASCII and half-width katakana, 2 for a
// double-byte character, 0 when CP932 cannot hold the character.
std::size_t Cp932CharLength(char32_t codePoint);

// Bytes the text would take in CP932. A character that CP932 cannot hold (an emoji, a
// character outside JIS) counts as 2 bytes, like any other non-ASCII character, so that a limit
// lets through about as much visible text as it did in a CP932 file. An invalid UTF-8 byte
// counts as 1.
std::size_t Cp932Length(std::string_view utf8);

// The longest prefix of utf8 whose Cp932Length is at most maxBytes, cut only between
// characters (an invalid byte is a character of its own here).
String CutToCp932Bytes(std::string_view utf8, std::size_t maxBytes);

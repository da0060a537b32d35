// Shift-JIS (code page 932) helpers. The program keeps its text in UTF-8, but the limits it
// puts on settings ("at most 15 bytes") are counted as the text would take in CP932, the code
// page the settings file was first written in. Also the small UTF-8 reader the platform's
// text code shares.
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

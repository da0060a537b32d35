/*
 * Decodes, checks and writes UTF-8. DecodeUtf8 holds the rules of what is well-formed; the check
 * and the sanitizer step through text by the length it returns, which is at least one byte inside
 * the text, so their loops end.
 */
#include "Utf8.h"

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

Utf8Char DecodeUtf8(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return {0, 0, false};
    // Where char is signed, a byte such as 0xE3 would be negative and fail the range tests below.
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = at(pos);
    const Utf8Char invalid{ReplacementCharacter, 1, false};
    if (b0 < 0x80)
        return {b0, 1, true};

    std::size_t length;
    char32_t cp;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they end up as invalid, like
    // stray continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            low = 0xA0;  // no overlong forms
        if (b0 == 0xED)
            high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            low = 0x90;  // no overlong forms
        if (b0 == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return invalid;
    }
    // pos is below the size here, so the subtraction cannot wrap.
    if (text.size() - pos < length)
        return invalid;
    const unsigned char b1 = at(pos + 1);
    if (b1 < low || b1 > high)
        return invalid;
    // Each further byte adds six bits: E3 81 82 goes from 0x3 to 0xC1 to 0x3042.
    cp = (cp << 6) | (b1 & 0x3F);
    for (std::size_t i = 2; i < length; ++i) {
        const unsigned char b = at(pos + i);
        if (!isContinuation(b))
            return invalid;
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, length, true};
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = DecodeUtf8(text, pos);
        if (!c.valid)
            return false;
        pos += c.length;
    }
    return true;
}

void AppendUtf8(String& out, char32_t cp)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = ReplacementCharacter;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example, U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendSanitizedUtf8(String& out, std::string_view text)
{
    std::size_t runStart = 0;  // start of the current run of valid characters
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Char c = DecodeUtf8(text, pos);
        if (!c.valid) {
            // Valid characters are copied a run at a time; the run before the bad byte goes out
            // first to keep the order.
            out.append(text.substr(runStart, pos - runStart));
            AppendUtf8(out, ReplacementCharacter);
            runStart = pos + 1;
        }
        pos += c.length;
    }
    // After an invalid last byte, runStart equals the size and this appends nothing.
    out.append(text.substr(runStart));
}

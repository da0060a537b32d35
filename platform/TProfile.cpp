/*
 * Parses the bytes of an INI profile into nested maps and answers lookups from them. FromBytes
 * converts the whole text to UTF-8 first, then walks it line by line, storing names trimmed and
 * folded. ReadString treats its arguments the same way, so a change to the folding or trimming
 * must reach both sides or lookups miss. ReadInteger parses the text that ReadString finds, anew
 * at each call.
 */
#include "TProfile.h"

#include <climits>

#include "Cp932.h"
#include "Trimmed.h"

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// The blanks around names and values. A line never holds CR or LF: they end it.
constexpr std::string_view Blanks = " \t";

// Only A to Z change. Every byte of a multi-byte UTF-8 character is 0x80 or above, so such
// characters pass through intact.
String foldedCase(std::string_view s)
{
    String out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The profile's text in UTF-8, whichever encoding the bytes were in.
String decodedText(std::string_view bytes)
{
    if (bytes.starts_with(Utf8Bom)) {
        String out;
        AppendSanitizedUtf8(out, bytes.substr(Utf8Bom.size()));
        return out;
    }
    if (IsValidUtf8(bytes))
        return String(bytes);
    return Cp932ToUtf8(bytes);
}

}  // namespace

TProfile TProfile::FromBytes(std::string_view bytes)
{
    const String text = decodedText(bytes);
    TProfile profile;
    std::map<String, String>* section = nullptr;  // lines before the first section belong nowhere

    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        std::string_view line = rest.substr(0, end);
        if (end == std::string_view::npos) {
            rest = {};
        } else {
            const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
            rest.remove_prefix(end + (crlf ? 2 : 1));
        }

        line = Trimmed(line, Blanks);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            std::string_view name = line.substr(1);
            // Without a ']' the name runs to the end of the line; text after a ']' is dropped.
            name = name.substr(0, name.find(']'));
            section = &profile.sections_[foldedCase(Trimmed(name, Blanks))];
            continue;
        }
        // The first '=' splits the line: "a=b=c" gives key "a" and value "b=c".
        const std::size_t equals = line.find('=');
        if (section == nullptr || equals == std::string_view::npos)
            continue;
        const std::string_view key = Trimmed(line.substr(0, equals), Blanks);
        if (key.empty())
            continue;
        // A value ends at its first NUL, as the old reader's strings did.
        std::string_view value = line.substr(equals + 1);
        value = Trimmed(value.substr(0, value.find('\0')), Blanks);
        // Trimming came first, so blanks inside the quotes survive. The size check keeps a lone
        // quote from matching as both ends, where size() - 2 would wrap around.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        section->try_emplace(foldedCase(key), value);  // the first of repeated keys wins
    }
    return profile;
}

std::optional<String> TProfile::ReadString(std::string_view section, std::string_view key) const
{
    const auto s = sections_.find(foldedCase(Trimmed(section, Blanks)));
    if (s == sections_.end())
        return std::nullopt;
    const auto k = s->second.find(foldedCase(Trimmed(key, Blanks)));
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
}

int TProfile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    const auto value = ReadString(section, key);
    if (!value || value->empty())
        return defaultValue;
    std::string_view digits = *value;
    bool negative = false;
    // front() needs the non-empty value ensured above. A sign alone gives 0, not defaultValue.
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    long long magnitude = 0;  // stops growing once past any int
    for (const char c : digits) {
        if (c < '0' || c > '9')
            break;
        // At most 2147483648 is multiplied here, so the result fits in long long. "99999999999"
        // stops at 9999999999, which is then clamped to INT_MAX.
        if (magnitude <= static_cast<long long>(INT_MAX) + 1)
            magnitude = magnitude * 10 + (c - '0');
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX)
        return INT_MAX;
    if (signedValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(signedValue);
}

#include "TProfile.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "Cp932.h"
#include "Trimmed.h"
#include "private/RegularFile.h"

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// The blanks around names and values. A line never holds CR or LF: they end it.
constexpr std::string_view Blanks = " \t";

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

// An absolute directory named by an environment variable, or nothing.
std::optional<std::filesystem::path> absoluteDirFromEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    std::filesystem::path dir(value);
    if (!dir.is_absolute())
        return std::nullopt;
    return dir;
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
            name = name.substr(0, name.find(']'));
            section = &profile.sections_[foldedCase(Trimmed(name, Blanks))];
            continue;
        }
        const std::size_t equals = line.find('=');
        if (section == nullptr || equals == std::string_view::npos)
            continue;
        const std::string_view key = Trimmed(line.substr(0, equals), Blanks);
        if (key.empty())
            continue;
        std::string_view value = Trimmed(line.substr(equals + 1), Blanks);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        section->try_emplace(foldedCase(key), value);  // the first of repeated keys wins
    }
    return profile;
}

TProfile TProfile::Load(const std::filesystem::path& file)
{
    RegularFile regularFile(file.c_str());
    if (!regularFile.IsOpen())
        return {};
    // A read error ends the reading and keeps what came before it.
    String data = std::move(regularFile.Read(MaxFileBytes).bytes);
    if (data.size() > MaxFileBytes) {
        // Too long: keep the whole lines that fit, never half a line or half a character.
        data.resize(MaxFileBytes);
        const std::size_t lastEnd = data.find_last_of("\r\n");
        data.resize(lastEnd == String::npos ? 0 : lastEnd + 1);
    }
    return FromBytes(data);
}

std::optional<std::filesystem::path> TProfile::RegionalSettingsPath()
{
    constexpr std::string_view FileName = "win.ini";
    std::vector<std::filesystem::path> dirs;
    if (auto home = absoluteDirFromEnv("XDG_CONFIG_HOME")) {
        dirs.push_back(*home);
    } else if (auto userHome = absoluteDirFromEnv("HOME")) {
        dirs.push_back(*userHome / ".config");
    }

    const char* configDirs = std::getenv("XDG_CONFIG_DIRS");
    std::string_view list = configDirs != nullptr && *configDirs != '\0' ? configDirs : "/etc/xdg";
    while (true) {
        const std::size_t colon = list.find(':');
        const std::filesystem::path dir(list.substr(0, colon));
        if (dir.is_absolute())
            dirs.push_back(dir);
        if (colon == std::string_view::npos)
            break;
        list.remove_prefix(colon + 1);
    }

    for (const auto& dir : dirs) {
        const std::filesystem::path candidate = dir / FileName;
        std::error_code error;
        if (std::filesystem::exists(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

TProfile TProfile::LoadRegionalSettings()
{
    const auto path = RegionalSettingsPath();
    return path ? Load(*path) : TProfile{};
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
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    long long magnitude = 0;  // stops growing once past any int
    for (const char c : digits) {
        if (c < '0' || c > '9')
            break;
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

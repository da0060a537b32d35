// TProfile's reading of files: where the regional settings file lies, and reading one
// through RegularFile. The parsing of the bytes is TProfile.cpp's, which reads no file.
#include "TProfile.h"

#include <cstdlib>
#include <vector>

#include "private/RegularFile.h"

namespace {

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

// The regional settings file: an old-style INI profile ("[section]" lines, then "key=value"
// lines), read whole into memory once.
//
// Reading rules, as the old profile reader had them:
//  - section and key names ignore ASCII case, and blanks (space, tab) around them;
//  - a value ends at its first NUL byte; it is trimmed of blanks, and a value in double quotes
//    loses them;
//  - a line whose first non-blank character is ';' is a comment; lines without '=' and lines
//    before the first section are ignored;
//  - a repeated key keeps its first value; a repeated section adds to the first one;
//  - lines end at LF, CR LF or a lone CR.
// The bytes may be UTF-8 (with or without a byte order mark) or Shift-JIS (CP932): without a
// mark, a file that is valid UTF-8 as a whole is UTF-8 and any other is CP932; with the mark it
// is UTF-8 and its invalid bytes read as U+FFFD.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

#include "Exceptions.h"  // String

class TProfile {
public:
    // The most a profile reads from a file; a longer file is taken up to the end of its last
    // whole line within this many bytes. A settings file takes a few hundred bytes, so this
    // is far more than any needs, and small enough to read and parse in no time.
    static constexpr std::size_t MaxFileBytes = 64 * 1024;

    static TProfile FromBytes(std::string_view bytes);

    // Reads a profile file. Only a regular file is read, opened so that it never blocks, and
    // at most MaxFileBytes of it; a missing or unreadable file, a directory, a FIFO or a device
    // gives an empty profile.
    static TProfile Load(const std::filesystem::path& file);

    // The regional settings file: win.ini in $XDG_CONFIG_HOME (default ~/.config), then in
    // each directory of $XDG_CONFIG_DIRS (default /etc/xdg). The first place where something
    // named win.ini exists wins, even when it is not a readable file (then the settings are
    // all defaults). Relative directories in these variables are ignored, as XDG says.
    static std::optional<std::filesystem::path> RegionalSettingsPath();

    // Load(RegionalSettingsPath()), or an empty profile when there is none.
    static TProfile LoadRegionalSettings();

    // The value of a key, in UTF-8; nothing when the section or the key is missing.
    std::optional<String> ReadString(std::string_view section, std::string_view key) const;

    // The value of a key read as a number: optional sign, then leading decimal digits ("1x" is
    // 1, "x" is 0; values beyond int are clamped to it). A missing key, or one whose value is
    // empty, gives defaultValue.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

private:
    // Section name and key name, both folded to lower case, to the value.
    std::map<String, std::map<String, String>> sections_;
};

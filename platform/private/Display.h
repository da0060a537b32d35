// Whether the desktop the toolkit is about to open is there at all. Qt ends a program that finds
// no display with an abort; the program says in one line what it tried instead.
#pragma once

#include <optional>
#include <string>

// Empty when the display the toolkit will open accepts a connection (or the user chose a
// platform that needs none); else the line to print: which display was tried and why it failed.
std::optional<std::string> MissingDisplay();

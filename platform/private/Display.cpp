#include "Display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kNeedsDesktop = "ポルカリ needs a desktop session (X11, or Wayland with XWayland)";

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string missing(const std::string& what)
{
    return "porukari: " + what + "; " + std::string(kNeedsDesktop);
}

bool xDisplayAnswers(const std::string& name)
{
    xcb_connection_t* c = xcb_connect(name.c_str(), nullptr);
    const bool ok = c && !xcb_connection_has_error(c);
    if (c)
        xcb_disconnect(c);
    return ok;
}

// The compositor's socket: WAYLAND_DISPLAY is a path, or a name in XDG_RUNTIME_DIR.
bool waylandDisplayAnswers(const std::string& name)
{
    const std::string path = name.starts_with('/') ? name : env("XDG_RUNTIME_DIR") + "/" + name;
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// Why the display of one Qt platform cannot be opened, or empty when it can (or needs none).
std::optional<std::string> unreachable(const std::string& platform)
{
    if (platform.starts_with("wayland")) {
        const std::string name = env("WAYLAND_DISPLAY").empty() ? "wayland-0" : env("WAYLAND_DISPLAY");
        if (waylandDisplayAnswers(name))
            return std::nullopt;
        return "cannot connect to the Wayland display \"" + name + "\"";
    }
    if (!platform.starts_with("xcb"))
        return std::nullopt;  // offscreen, VNC and the like open no display
    const std::string name = env("DISPLAY");
    if (name.empty())
        return env("WAYLAND_DISPLAY").empty() ? "no display: DISPLAY and WAYLAND_DISPLAY are not set"
                                              : "no X display: DISPLAY is not set";
    if (xDisplayAnswers(name))
        return std::nullopt;
    return "cannot connect to the X display \"" + name + "\"";
}

}  // namespace

std::optional<std::string> MissingDisplay()
{
    // Qt's choice: the platforms the user named, tried in turn, else Wayland on a Wayland
    // session, else X11.
    std::string platforms = env("QT_QPA_PLATFORM");
    if (platforms.empty())
        platforms = env("XDG_SESSION_TYPE") == "wayland" ? "wayland" : "xcb";
    std::optional<std::string> first;
    for (size_t from = 0; from <= platforms.size();) {
        const size_t end = std::min(platforms.find(';', from), platforms.size());
        auto why = unreachable(platforms.substr(from, end - from));
        if (!why)
            return std::nullopt;
        if (!first)
            first = std::move(why);
        from = end + 1;
    }
    return missing(*first);
}

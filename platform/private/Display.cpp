#include "Display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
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

}  // namespace

std::optional<std::string> MissingDisplay()
{
    // Qt's choice: the platform the user named, else Wayland on a Wayland session, else X11.
    const std::string platform = env("QT_QPA_PLATFORM");
    const bool wayland =
        platform.starts_with("wayland") || (platform.empty() && env("XDG_SESSION_TYPE") == "wayland");
    if (!platform.empty() && !platform.starts_with("xcb") && !wayland)
        return std::nullopt;  // offscreen, VNC and the like open no display
    if (wayland) {
        const std::string name = env("WAYLAND_DISPLAY").empty() ? "wayland-0" : env("WAYLAND_DISPLAY");
        if (waylandDisplayAnswers(name))
            return std::nullopt;
        return missing("cannot connect to the Wayland display \"" + name + "\"");
    }
    const std::string name = env("DISPLAY");
    if (name.empty())
        return missing(env("WAYLAND_DISPLAY").empty() ? "no display: DISPLAY and WAYLAND_DISPLAY are not set"
                                                      : "no X display: DISPLAY is not set");
    if (xDisplayAnswers(name))
        return std::nullopt;
    return missing("cannot connect to the X display \"" + name + "\"");
}

// What the frame of a fixed-size window offers: the functions and buttons the window asks the
// window manager for (_MOTIF_WM_HINTS), and whether the window manager would maximise it at all
// (_NET_WM_ALLOWED_ACTIONS), watched as the window manager changes its mind.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <optional>

class QWindow;

// Sets _MOTIF_WM_HINTS for a frame of fixed size: it can be moved and closed, and minimised and
// maximised as its buttons say, but never resized, and it has no resize handles. (Qt asks for
// the resize function whatever the size hints.)
void SetFixedFrameHints(QWindow* window, bool systemMenu, bool minimizeButton, bool maximizeButton);

// Whether the window manager lists maximising (either way) among the window's allowed actions;
// empty where it has set no such list (it does not keep one, or has not yet), or off X11.
std::optional<bool> MaximizeAllowed(QWindow* window);

// Calls back whenever the window manager sets the window's allowed actions anew: the X server
// tells of it as an event, so between changes the watch costs nothing.
class AllowedActionsWatch final : public QAbstractNativeEventFilter {
public:
    AllowedActionsWatch(QWindow* window, std::function<void()> onChange);
    ~AllowedActionsWatch() override;
    AllowedActionsWatch(const AllowedActionsWatch&) = delete;
    AllowedActionsWatch& operator=(const AllowedActionsWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    uint32_t window_ = 0;
    uint32_t allowedActions_ = 0;  // the atom
    std::function<void()> onChange_;
};

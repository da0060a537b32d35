/*
 * Tells the window manager through one X property what a frame may offer, and reads from another
 * whether it would maximise the window. Without an X connection or a window, nothing is written,
 * read or watched. The watch hears of new lists through the application's native event filter and
 * only calls back; the callback reads the list itself with MaximizeAllowed.
 */
#include "FrameHints.h"

#include <QCoreApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "X11.h"

void SetFixedFrameHints(QWindow* window, bool systemMenu, bool minimizeButton, bool maximizeButton)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window)
        return;
    enum : uint32_t { FunctionsGiven = 1, DecorationsGiven = 2 };
    enum : uint32_t { FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32 };
    enum : uint32_t { DecorBorder = 2, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32, DecorMaximize = 64 };
    uint32_t functions = FuncMove, decorations = DecorBorder | DecorTitle;
    // Without a system menu the other two buttons are ignored. With it and minimise but no
    // maximise, functions come to 4+32+8 = 44 and decorations to 2+8+16+32 = 58.
    if (systemMenu) {
        functions |= FuncClose;
        decorations |= DecorMenu;
        if (minimizeButton) {
            functions |= FuncMinimize;
            decorations |= DecorMinimize;
        }
        if (maximizeButton) {
            functions |= FuncMaximize;
            decorations |= DecorMaximize;
        }
    }
    // flags, functions, decorations, input mode, status
    const uint32_t hints[5] = {FunctionsGiven | DecorationsGiven, functions, decorations, 0, 0};
    const xcb_atom_t motif = X11Atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), motif, motif, 32, 5,
                        hints);
    // No reply is awaited, so without the flush the request could linger in xcb's buffer.
    xcb_flush(c);
}

std::optional<bool> MaximizeAllowed(QWindow* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window)
        return std::nullopt;
    const auto w = static_cast<xcb_window_t>(window->winId());
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, X11Atom(c, "_NET_WM_ALLOWED_ACTIONS"), XCB_ATOM_ATOM, 0, 64), nullptr),
        &std::free);
    // A property never set comes back with type none and format 0: that is empty, not false, which
    // FrameDialogue takes as a refusal.
    if (!r || r->format != 32 || r->type != XCB_ATOM_ATOM)
        return std::nullopt;
    const xcb_atom_t horizontally = X11Atom(c, "_NET_WM_ACTION_MAXIMIZE_HORZ");
    const xcb_atom_t vertically = X11Atom(c, "_NET_WM_ACTION_MAXIMIZE_VERT");
    const auto* actions = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
    // The length is in bytes: 12 bytes are 3 atoms. An empty list gives false.
    const int n = xcb_get_property_value_length(r.get()) / 4;
    for (int i = 0; i < n; ++i)
        if (actions[i] == horizontally || actions[i] == vertically)
            return true;
    return false;
}

AllowedActionsWatch::AllowedActionsWatch(QWindow* window, std::function<void()> onChange)
    : onChange_(std::move(onChange))
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window)
        return;
    // Qt selects the property changes of its windows already.
    window_ = static_cast<uint32_t>(window->winId());
    allowedActions_ = X11Atom(c, "_NET_WM_ALLOWED_ACTIONS");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

AllowedActionsWatch::~AllowedActionsWatch()
{
    // window_ stays 0 when the constructor installed no filter.
    if (window_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool AllowedActionsWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client: 156 & 0x7f is 28, a property notify too.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window == window_ && change->atom == allowedActions_ && change->state == XCB_PROPERTY_NEW_VALUE)
        onChange_();
    // False lets Qt handle the event as well.
    return false;
}

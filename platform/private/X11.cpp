#include "X11.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string_view>
#include <thread>

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Every atom this file names. They are all asked for together when the first is needed, so
// that setting up the window costs the X server one round trip for them, not one each.
constexpr std::string_view atomNames[] = {
    "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS", "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_NAME",   "_MOTIF_WM_HINTS",            "UTF8_STRING",        "WM_ICON_NAME",
    "_NET_WM_ICON_NAME", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
};

}  // namespace

uint32_t X11Atom(xcb_connection_t* c, std::string_view name)
{
    static xcb_connection_t* internedFor = nullptr;
    static xcb_atom_t interned[std::size(atomNames)];
    if (internedFor != c) {
        xcb_intern_atom_cookie_t cookies[std::size(atomNames)];
        for (size_t i = 0; i < std::size(atomNames); ++i)
            cookies[i] = xcb_intern_atom(c, 0, atomNames[i].size(), atomNames[i].data());
        for (size_t i = 0; i < std::size(atomNames); ++i) {
            Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr), &std::free);
            interned[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        internedFor = c;
    }
    for (size_t i = 0; i < std::size(atomNames); ++i)
        if (atomNames[i] == name)
            return interned[i];
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.data()), nullptr),
                                     &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

namespace {

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t w)
{
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
    return g ? g->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether the window manager lists the hint in its _NET_SUPPORTED, read as the cookie answers.
bool supported(xcb_connection_t* c, xcb_get_property_cookie_t supportedList, xcb_atom_t wanted)
{
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, supportedList, nullptr), &std::free);
    if (!r || r->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    for (int i = 0; i < n; ++i)
        if (atoms[i] == wanted)
            return true;
    return false;
}

std::optional<QMargins> readExtents(xcb_connection_t* c, xcb_window_t w, xcb_atom_t extents)
{
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr), &std::free);
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 16)
        return std::nullopt;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));  // left, right, top, bottom
}

// Window managers that publish no _NET_FRAME_EXTENTS but draw a frame of known size, named as
// they name themselves on their check window. Weston's frame window also holds a transparent
// shadow of 32 pixels all round, which Qt counts as frame; the frame that shows is its theme's
// 6-pixel border under a 27-pixel title bar.
struct KnownFrame {
    std::string_view windowManager;
    QMargins frame;  // left, top, right, bottom
};
constexpr KnownFrame knownFrames[] = {
    {"Weston WM", QMargins(6, 27, 6, 6)},
};

QByteArray windowManagerName(xcb_connection_t* c, xcb_window_t root)
{
    Reply<xcb_get_property_reply_t> check(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, X11Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    if (!check || check->format != 32 || xcb_get_property_value_length(check.get()) != 4)
        return {};
    const auto wm = *static_cast<const xcb_window_t*>(xcb_get_property_value(check.get()));
    Reply<xcb_get_property_reply_t> name(
        xcb_get_property_reply(c, xcb_get_property(c, 0, wm, X11Atom(c, "_NET_WM_NAME"), XCB_ATOM_ANY, 0, 64), nullptr),
        &std::free);
    if (!name || name->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(name.get())),
                      xcb_get_property_value_length(name.get()));
}

std::optional<QMargins> knownFrame(xcb_connection_t* c, xcb_window_t root)
{
    const QByteArray wm = windowManagerName(c, root);
    for (const auto& known : knownFrames)
        if (wm == QByteArray(known.windowManager.data(), qsizetype(known.windowManager.size())))
            return known.frame;
    return std::nullopt;
}

}  // namespace

xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool IsX11()
{
    return X11Connection() != nullptr;
}

FrameExtentsQuestion AskFrameExtents(QWindow* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window)
        return {};
    const auto w = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = rootOf(c, w);
    if (root == XCB_WINDOW_NONE)
        return {};
    // Whether the window manager answers such a question is read with the answer: asking one
    // that does not is harmless, and waiting to know first would cost a round trip.
    const xcb_get_property_cookie_t supported =
        xcb_get_property(c, 0, root, X11Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096);
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = X11Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
    return {root, supported.sequence};
}

void DropFrameExtentsQuestion(const FrameExtentsQuestion& question)
{
    xcb_connection_t* c = X11Connection();
    if (c && question.root != XCB_WINDOW_NONE)
        xcb_discard_reply(c, question.supportedSequence);
}

std::optional<QMargins> FrameExtentsAnswer(QWindow* window, const FrameExtentsQuestion& question)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window || question.root == XCB_WINDOW_NONE)
        return std::nullopt;
    const auto w = static_cast<xcb_window_t>(window->winId());
    const auto root = static_cast<xcb_window_t>(question.root);
    if (!supported(c, xcb_get_property_cookie_t{question.supportedSequence}, X11Atom(c, "_NET_REQUEST_FRAME_EXTENTS")))
        return knownFrame(c, root);
    const xcb_atom_t extents = X11Atom(c, "_NET_FRAME_EXTENTS");
    // The window manager answers by setting the property, within a fraction of a millisecond
    // on an idle desktop: look again every 100 us at first, so the window maps as soon as the
    // answer is there, then every millisecond, and give a busy desktop a moment rather than
    // guess the frame. (Qt's reader thread takes the connection's events, so the property's
    // change cannot be waited for here as an event.)
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const auto deadline = start + milliseconds(250);
    for (;;) {
        if (auto m = readExtents(c, w, extents))
            return m;
        const auto now = steady_clock::now();
        if (now >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(now - start < milliseconds(10) ? microseconds(100) : milliseconds(1));
    }
}

std::optional<QMargins> FrameExtents(QWindow* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window)
        return std::nullopt;
    const auto w = static_cast<xcb_window_t>(window->winId());
    if (auto published = readExtents(c, w, X11Atom(c, "_NET_FRAME_EXTENTS")))
        return published;
    return knownFrame(c, rootOf(c, w));
}

namespace {

// The pixel that shows a colour in a window of a true-colour visual: each channel scaled to its
// mask, and any bits the masks leave (the alpha of a 32-bit visual) set, opaque.
std::optional<uint32_t> pixelOf(const xcb_visualtype_t& visual, uint8_t depth, QColor color)
{
    if (visual._class != XCB_VISUAL_CLASS_TRUE_COLOR && visual._class != XCB_VISUAL_CLASS_DIRECT_COLOR)
        return std::nullopt;
    const auto channel = [](uint32_t mask, int value) -> uint32_t {
        if (mask == 0)
            return 0;
        const int shift = std::countr_zero(mask);
        const uint32_t top = mask >> shift;
        return ((static_cast<uint32_t>(value) * top + 127) / 255 << shift) & mask;
    };
    const uint32_t masks = visual.red_mask | visual.green_mask | visual.blue_mask;
    const uint32_t all = depth >= 32 ? ~uint32_t{0} : (uint32_t{1} << depth) - 1;
    return channel(visual.red_mask, color.red()) | channel(visual.green_mask, color.green()) |
           channel(visual.blue_mask, color.blue()) | (all & ~masks);
}

}  // namespace

void SetWindowBackground(QWindow* window, QColor color)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window)
        return;
    const auto w = static_cast<xcb_window_t>(window->winId());
    const std::optional<WindowVisual> visual = VisualOf(c, w);
    if (!visual)
        return;
    if (const auto pixel = pixelOf(*visual->Visual, visual->Depth, color)) {
        xcb_change_window_attributes(c, w, XCB_CW_BACK_PIXEL, &*pixel);
        xcb_flush(c);
    }
}

std::optional<WindowVisual> VisualOf(xcb_connection_t* c, uint32_t window)
{
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    if (!a)
        return std::nullopt;
    for (auto s = xcb_setup_roots_iterator(xcb_get_setup(c)); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == a->visual)
                    return WindowVisual{v.data, d.data->depth};
    return std::nullopt;
}

void SetIconName(QWindow* window, const QString& name)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window)
        return;
    const auto w = static_cast<xcb_window_t>(window->winId());
    const QByteArray utf8 = name.toUtf8();
    const xcb_atom_t utf8String = X11Atom(c, "UTF8_STRING");
    for (const char* property : {"WM_ICON_NAME", "_NET_WM_ICON_NAME"})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, X11Atom(c, property), utf8String, 8, utf8.size(), utf8.constData());
    xcb_flush(c);
}

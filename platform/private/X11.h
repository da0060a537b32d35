// What the window needs of the X11 desktop beyond Qt: the window manager's frame size before
// the first map, the icon name, which is the application's title rather than the window's, and
// the atoms the platform names.
#pragma once

#include <QColor>
#include <QMargins>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

class QWindow;
struct xcb_connection_t;
struct xcb_visualtype_t;

bool IsX11();
// Qt's connection to the X server, or null on any other display.
xcb_connection_t* X11Connection();
// The visual a window was made with, as the connection's set-up describes it, and its depth
// (the window's own); empty when the server does not answer or names no visual it listed.
struct WindowVisual {
    const xcb_visualtype_t* Visual;  // within the connection's set-up, which outlives it
    uint8_t Depth;
};
std::optional<WindowVisual> VisualOf(xcb_connection_t* c, uint32_t window);
// The atom of that name. Those the platform names are all interned with the first one asked
// for, in one round trip; any other costs one of its own.
uint32_t X11Atom(xcb_connection_t* c, std::string_view name);
// Asks the window manager how wide its frame around this (unmapped) window will be, without
// waiting for the answer: the window manager takes a moment to answer, which the caller can
// spend on other work before it takes the answer with FrameExtentsAnswer.
struct FrameExtentsQuestion {
    unsigned root = 0;                   // the window's root; 0 when nothing was asked
    unsigned supportedSequence = 0;      // the request that reads which hints the window manager supports
};
FrameExtentsQuestion AskFrameExtents(QWindow* window);
// The answer to the question: empty when there is no window manager, or it does not answer
// such requests (and is none whose frame is known without telling).
// Both it and FrameExtents give the frame in the screen's own pixels, as the window manager
// counts them.
std::optional<QMargins> FrameExtentsAnswer(QWindow* window, const FrameExtentsQuestion& question);
// Lets go of a question whose answer will not be taken, so that what the X server sends for it
// is not kept for the rest of the program.
void DropFrameExtentsQuestion(const FrameExtentsQuestion& question);
// The frame the window manager has put around the window, if it has told, or if it is one
// whose frame is known without telling.
std::optional<QMargins> FrameExtents(QWindow* window);
// Makes the X server fill the window with this colour wherever it has not been drawn: from its
// first map on, before the toolkit paints, and in any part that a resize uncovers.
void SetWindowBackground(QWindow* window, QColor color);
// Sets WM_ICON_NAME and _NET_WM_ICON_NAME, which task bars and icon boxes show.
void SetIconName(QWindow* window, const QString& name);

// What the window needs of the X11 desktop beyond Qt: the window manager's frame size before
// the first map, and the icon name, which is the application's title rather than the window's.
#pragma once

#include <QMargins>
#include <QString>
#include <optional>

class QWindow;

bool IsX11();
// Asks the window manager how wide its frame around this (unmapped) window will be. Empty
// when there is no window manager, or it does not answer such requests.
// Both give the frame in the screen's own pixels, as the window manager counts them.
std::optional<QMargins> RequestFrameExtents(QWindow* window);
// The frame the window manager has put around the window, if it has told, or if it is one
// whose frame is known without telling.
std::optional<QMargins> FrameExtents(QWindow* window);
// Sets _MOTIF_WM_HINTS for a frame of fixed size: it can be moved and closed, and minimised and
// maximised as its buttons say, but never resized, and it has no resize handles. (Qt asks for
// the resize function whatever the size hints.)
void SetFixedFrameHints(QWindow* window, bool systemMenu, bool minimizeButton, bool maximizeButton);
// Sets WM_ICON_NAME and _NET_WM_ICON_NAME, which task bars and icon boxes show.
void SetIconName(QWindow* window, const QString& name);

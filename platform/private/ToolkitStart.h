// The start of the toolkit: X11 chosen on a Wayland desktop, the program's name for WM_CLASS,
// and the toolkit's own start-up messages held back until it is known that a display opened.
#pragma once

#include <QApplication>
#include <memory>

// Staying on top needs X11: on a Wayland desktop run through XWayland, unless the user chose
// a platform himself. Done before the toolkit starts, and also where another part started it.
void PreferX11();

// Where there is no session bus, sees to it that none is launched for the program: the
// accessibility bridge's question would otherwise start one that outlives it.
void NoSessionBusLaunched();

// Starts the toolkit with the program's name as its only argument. Where it cannot open a
// display, the program says in one line what was missing and ends with exit code 1.
std::unique_ptr<QApplication> StartToolkit();

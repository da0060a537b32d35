// The class library's colours as Qt's.
#pragma once

#include <QColor>

// Converts a colour of the class library (red in the low byte, system colours resolved) to Qt's.
QColor ToQColor(unsigned int color);

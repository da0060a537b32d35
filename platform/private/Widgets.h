// The form's window, for the units that still include it by this name.
#pragma once

#include "FormWindow.h"

// The clock as the program reads it, with the formatter and the eras it prints by.
#pragma once

#include <functional>

#include "DateTimeFormat.h"
#include "JapaneseEra.h"
#include "TDateTime.h"

// The current local date and time, read afresh from the system clock on each call (or from
// the source installed by SetNowSource).
TDateTime Now();

// Makes Now() return what source returns: tests install a fixed clock with it. An empty
// function restores the system clock. Returns the source it replaced, so it can be put back.
std::function<TDateTime()> SetNowSource(std::function<TDateTime()> source);

// How the module ends a call: every failure leaves through the host's error call.
#pragma once

#include "module_error.h"

inline constexpr const char* OUT_OF_MEMORY_ID = "Images:dilerode:outOfMemory";

[[noreturn]] inline void raiseInvalidClass() {
    raiseError("Images:dilerode:internalInvalidClass", "Internal problem: invalid input image class.");
}

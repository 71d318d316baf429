// How the module ends a call: every failure leaves through the host's error call.
#pragma once

#include "host_interface.h"

inline constexpr const char* OUT_OF_MEMORY_ID = "Images:dilerode:outOfMemory";

[[noreturn]] inline void raiseError(const char* identifier, const char* message) {
    pakErrMsgIdAndTxt(identifier, "%s", message);
}

[[noreturn]] inline void raiseOutOfMemory() {
    raiseError(OUT_OF_MEMORY_ID, "Out of memory.");
}

[[noreturn]] inline void raiseInvalidClass() {
    raiseError("Images:dilerode:internalInvalidClass", "Internal problem: invalid input image class.");
}

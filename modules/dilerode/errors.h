// How the module ends a call: every failure leaves through the host's error call.
#pragma once

#include "host_interface.h"

[[noreturn]] inline void raiseError(const char* identifier, const char* message) {
    pakErrMsgIdAndTxt(identifier, "%s", message);
}

[[noreturn]] inline void raiseOutOfMemory() {
    raiseError("Images:dilerode:outOfMemory", "Out of memory.");
}

[[noreturn]] inline void raiseInvalidClass() {
    raiseError("Images:dilerode:internalInvalidClass", "Internal problem: invalid input image class.");
}

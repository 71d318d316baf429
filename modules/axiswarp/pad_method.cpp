/*
 * Turns the pad method's text into the enum value that the sampling code switches on, and raises
 * an error when no name matches.
 */
#include "pad_method.h"

#include <cstring>

#include "errors.h"
#include "module_error.h"

namespace axiswarp {

PadMethod parsePadMethod(const qlArray* padmethod) {
    char text[32];
    if (qlGetString(padmethod, text, sizeof text) != 0) raiseError("Images:axiswarp:badPadmethod", PADMETHOD_MESSAGE);
    // Indexed by the enum's values, so the order must follow PadMethod.
    static const char* const names[] = {"fill", "bound", "replicate", "circular", "symmetric"};
    for (int method = PAD_FILL; method <= PAD_SYMMETRIC; ++method)
        if (std::strcmp(text, names[method]) == 0) return static_cast<PadMethod>(method);
    raiseError("Images:axiswarp:badPadMethod", PADMETHOD_MESSAGE);
}

}  // namespace axiswarp

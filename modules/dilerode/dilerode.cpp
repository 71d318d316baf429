// Entry point of the morphology module: common checks, then the method named by input 1.
#include <cstring>

#include "errors.h"
#include "handlers.h"
#include "host_interface.h"
#include "inputs.h"

namespace {

struct MethodEntry {
    const char* name;
    MethodHandler handler;
};

// Ends with an entry without a handler.
constexpr MethodEntry method_table[] = {
    {"dilate_binary", dilate_binary},
    {"erode_binary", erode_binary},
    {"dilate_binary_packed", dilate_binary_packed},
    {"erode_binary_packed", erode_binary_packed},
    {"dilate_gray_flat", dilate_gray_flat},
    {"erode_gray_flat", erode_gray_flat},
    {"dilate_gray_nonflat", dilate_gray_nonflat},
    {"erode_gray_nonflat", erode_gray_nonflat},
    {"", nullptr},
};

// The handler whose name equals the text exactly, or null. A name with an embedded NUL
// character would look shorter to strcmp, so its text must use every element it has.
MethodHandler find_method(const qlArray* name) {
    char* text = qlArrayToString(name);
    if (text == nullptr) raiseOutOfMemory(OUT_OF_MEMORY_ID);
    const bool whole = std::strlen(text) >= static_cast<size_t>(qlGetNumberOfElements(name));
    MethodHandler found = nullptr;
    for (const MethodEntry* entry = method_table; whole && entry->handler != nullptr; ++entry) {
        if (std::strcmp(text, entry->name) == 0) {
            found = entry->handler;
            break;
        }
    }
    qlFree(text);
    return found;
}

}  // namespace

extern "C" void pakFunction(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]) {
    check_inputs(numInputs, inputs);
    MethodHandler handler = find_method(inputs[0]);
    if (handler == nullptr) raiseError("Images:dilerode:unknownMethodString", "Unknown method string.");
    handler(numOutputs, outputs, numInputs, inputs);
}

#include "blend_checks.h"

#include <cstdint>
#include <cstring>

#include "array_shape.h"
#include "host_buffer.h"
#include "module_error.h"

namespace blendsumc {

namespace {

[[noreturn]] void raiseInvalidArray() {
    pakErrMsgIdAndTxt("Images:blendsum:invalidArray", "%s\n%s", "Function blendsum expected its array input ",
                      "arguments (A1, A2, ...) to be numeric or logical, real, and full.");
}

[[noreturn]] void raiseInvalidOutputClass() {
    pakErrMsgIdAndTxt("Images:blendsum:invalidOutputClass", "%s\n%s",
                      "Function blendsum expected its last input argument, OUTPUT_CLASS,",
                      "to be a string containing the name of a numeric class.");
}

void checkCounts(int numInputs) {
    if (numInputs < 2) pakErrMsgIdAndTxt("Images:blendsumc:tooFewInputs", "BLENDSUMC expected at least two inputs.");
    if (numInputs > 3) pakErrMsgIdAndTxt("Images:blendsumc:tooManyInputs", "BLENDSUMC expected at most three inputs.");
}

// Counts compared as unsigned, so the one-longer bound cannot overflow.
void checkLength(const qlArray* images, const qlArray* scalars) {
    const auto imageCount = static_cast<uint64_t>(static_cast<uint32_t>(qlGetNumberOfElements(images)));
    const auto scalarCount = static_cast<uint64_t>(static_cast<uint32_t>(qlGetNumberOfElements(scalars)));
    if (scalarCount < imageCount || scalarCount > imageCount + 1)
        pakErrMsgIdAndTxt("Images:blendsumc:mismatchedLength", "%s %s %s\n%s", "Function", "blendsumc",
                          "expected its second input argument, SCALARS,",
                          "to have the same length as IMAGES or be one element longer.");
}

// Everything after the length reads IMAGES as a cell with an A1.
void checkImagesCell(const qlArray* images) {
    if (qlGetClassID(images) != qlCELL_CLASS || qlGetNumberOfElements(images) == 0)
        raiseError("Images:blendsumc:imagesMustBeNonemptyCell",
                   "Function blendsumc expected its first input argument, IMAGES, to be a nonempty cell array.");
}

// The kernels read the real block of SCALARS as doubles; a complex SCALARS is read that way
// too. Only what that block cannot hold is refused: another class (its bytes are not
// doubles) or a sparse layout (its block holds only the stored elements). Checked after every
// other argument, so no other error changes.
void checkScalarsReadable(const qlArray* scalars) {
    if (!qlIsDouble(scalars) || qlIsSparse(scalars))
        raiseError("Images:blendsumc:scalarsMustBeDouble",
                   "Function blendsumc expected its second input argument, SCALARS, to be a full double array.");
}

}  // namespace

const qlArray* imageAt(const qlArray* images, int32_t i) {
    const qlArray* a = qlGetCell(images, i);
    if (a == nullptr) raiseInvalidArray();
    return a;
}

void checkSameClassAndSize(const qlArray* images) {
    const qlArray* first = imageAt(images, 0);
    const int32_t n = qlGetNumberOfElements(images);
    for (int32_t i = 1; i < n; ++i) {
        const qlArray* a = imageAt(images, i);
        if (qlGetClassID(a) != qlGetClassID(first))
            raiseError("Images:blendsum:mismatchedArrayClass",
                       "Function blendsum expected its array input arguments (A1, A2, ...) to have the same class.");
        if (!sameSize(first, a))
            raiseError("Images:blendsum:mismatchedArraySize",
                       "Function blendsum expected its array input arguments (A1, A2, ...) to be the same size.");
    }
}

void checkNumericRealFull(const qlArray* images) {
    const int32_t n = qlGetNumberOfElements(images);
    for (int32_t i = 0; i < n; ++i) {
        const qlArray* a = imageAt(images, i);
        if (!(qlIsNumeric(a) || qlIsLogical(a)) || qlIsComplex(a) || qlIsSparse(a)) raiseInvalidArray();
    }
}

qlClassID parseOutputClass(const qlArray* outputClass) {
    struct Name {
        const char* text;
        qlClassID classId;
    };
    static constexpr Name names[] = {
        {"uint8", qlUINT8_CLASS},   {"uint16", qlUINT16_CLASS}, {"uint32", qlUINT32_CLASS}, {"double", qlDOUBLE_CLASS},
        {"single", qlSINGLE_CLASS}, {"int8", qlINT8_CLASS},     {"int16", qlINT16_CLASS},   {"int32", qlINT32_CLASS},
    };
    if (!qlIsChar(outputClass)) raiseInvalidOutputClass();
    const HostBuffer<char> text(qlArrayToString(outputClass));
    if (text == nullptr) raiseOutOfMemory(OUT_OF_MEMORY_ID);
    // Compared over the array's whole length, so a name followed by a NUL does not pass.
    const auto length = static_cast<size_t>(qlGetNumberOfElements(outputClass));
    for (const Name& name : names)
        if (length == std::strlen(name.text) && std::memcmp(text.get(), name.text, length) == 0) return name.classId;
    raiseInvalidOutputClass();
}

qlClassID checkInputs(int /*numOutputs*/, qlArray* /*outputs*/[], int numInputs, const qlArray* inputs[]) {
    checkCounts(numInputs);
    const qlArray* images = inputs[0];
    const qlArray* scalars = inputs[1];
    checkLength(images, scalars);
    checkImagesCell(images);
    checkSameClassAndSize(images);
    checkNumericRealFull(images);
    const qlClassID resultClass = numInputs == 3 ? parseOutputClass(inputs[2]) : qlGetClassID(imageAt(images, 0));
    checkScalarsReadable(scalars);
    return resultClass;
}

}  // namespace blendsumc

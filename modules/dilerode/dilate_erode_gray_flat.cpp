/*
 * Routes a flat dilation or erosion by the shape of its mask: a long enough line goes to the line
 * routines, a suitable box to one pass per side, and the rest to a walker over the neighbours. One
 * template serves both operations, its flag choosing the line routine, the core and whether the
 * walker is reflected. The line test comes first and needs no element type here; the other routes
 * run inside the dispatch on the image's class.
 */
#include "dilate_erode_gray_flat.h"

#include <type_traits>

#include "element_type.h"
#include "errors.h"
#include "gray_flat_box.h"
#include "gray_flat_line.h"
#include "handlers.h"
#include "inputs.h"
#include "neighbor_owners.h"

namespace {

// Runs of fewer elements are cheaper through the walker than through the block scans.
constexpr int32_t MIN_LINE_LENGTH = 4;

template <bool Dilate>
void runFlat(qlArray* outputs[], const qlArray* inputs[]) {
    const qlArray* image = inputs[1];
    const qlArray* domain = inputs[2];
    check_flat_image(image);
    const qlClassID classId = qlGetClassID(image);
    qlArray* result = qlCreateNumericArray(qlGetNumberOfDimensions(image), qlGetDimensions(image), classId, qlREAL);
    outputs[0] = result;

    int32_t d, L, e;
    // d, L and e start without values, so L may be compared only after is_line_nhood has returned
    // true.
    if (is_line_nhood(domain, &d, &L, &e) && L >= MIN_LINE_LENGTH) {
        if constexpr (Dilate) flat_line_dilate(image, result, d, L, e);
        else flat_line_erode(image, result, d, L, e);
        return;
    }

    const int32_t numElements = qlGetNumberOfElements(image);
    withElementType<double, float, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t>(
        classId,
        [&]<typename T>() {
            const T* in = static_cast<const T*>(qlGetData(image));
            T* out = static_cast<T*>(qlGetData(result));
            // Integer classes take the 3 x 3 box by passes whatever is_split_box says; double and
            // single depend on that test alone.
            if (is_split_box(domain, sizeof(T)) || (std::is_integral_v<T> && is_box3(domain))) {
                boxByPasses<T, Dilate>(in, out, domain, image);
                return;
            }
            WalkerPtr walker = walkerForImage(domain, image, Dilate);
            if constexpr (Dilate) flat_dilate_core(in, out, numElements, walker.get());
            else flat_erode_core(in, out, numElements, walker.get());
        },
        raiseInvalidClass);
}

}  // namespace

void dilate_gray_flat(int, qlArray* outputs[], int, const qlArray* inputs[]) { runFlat<true>(outputs, inputs); }

void erode_gray_flat(int, qlArray* outputs[], int, const qlArray* inputs[]) { runFlat<false>(outputs, inputs); }

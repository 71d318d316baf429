// Entry of the reconstruction module: argument checks, neighbourhood and walkers, and the
// choice of the per-class routine.
#include <cstdint>

#include <type_traits>

#include "array_shape.h"
#include "element_type.h"
#include "host_interface.h"
#include "module_error.h"
#include "neighbor_owners.h"
#include "neighborhood.h"
#include "reachable_offsets.h"
#include "reconstruct.h"

namespace {

void checkSameSize(const qlArray* marker, const qlArray* mask) {
    if (!sameSize(marker, mask))
        raiseError("Images:geofill:notSameSize", "Function geofill expected MARKER and MASK to be the same size.");
}

// Sparse and complex arrays have data blocks that cannot be read as full real arrays.
void checkRealNonsparse(const qlArray* a) {
    if (qlIsSparse(a) || qlIsComplex(a))
        raiseError("Images:geofill:expectedRealNonsparse",
                   "Function geofill expected MARKER and MASK to be real and nonsparse.");
}

// The counts are tested first because inputs[0] and inputs[1] are read right after. When several
// rules are broken, the earliest test decides the message: class, then size, then real and
// nonsparse. A third input is not examined here.
void checkInputs(int, qlArray*[], int numInputs, const qlArray* inputs[]) {
    // These two messages are the format itself.
    if (numInputs < 2)
        pakErrMsgIdAndTxt("Images:geofillpak:tooFewInputs", "GEOFILLPAK needs at least two input arguments.");
    if (numInputs > 3)
        pakErrMsgIdAndTxt("Images:geofillpak:tooManyInputs", "GEOFILLPAK needs at most three input arguments.");
    const qlArray* marker = inputs[0];
    const qlArray* mask = inputs[1];
    // dispatch picks the element type from the result alone and reads the mask through that same
    // type, so the classes must agree.
    if (qlGetClassID(marker) != qlGetClassID(mask))
        raiseError("Images:geofill:notSameClass", "Function geofill expected MARKER and MASK to have the same class.");
    // One element count and one set of dimensions, both the marker's, serve both arrays from here
    // on.
    checkSameSize(marker, mask);
    checkRealNonsparse(marker);
    checkRealNonsparse(mask);
}

// A NaN compares false with every number, so the "less than" tests that the scans and the queue
// rest on would have no order to follow.
template <typename T>
void checkNoNaNs(const T* marker, const T* mask, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (qlIsNaN(double(marker[i])) || qlIsNaN(double(mask[i])))
            raiseError("Images:geofill:containsNaN", "MARKER and MASK may not contain NaNs.");
}

// Owns the walkers for the length of the call; reconstruct only borrows them. The raster scan uses
// preceding, the anti-raster scan following, and the queue all.
struct Walkers {
    WalkerPtr preceding;
    WalkerPtr following;
    WalkerPtr all;  // every neighbour but the centre
};

void dispatch(qlArray* result, const qlArray* mask, int32_t n, const Walkers& walkers) {
    void* I = qlGetData(result);
    const void* J = qlGetData(mask);
    // Logical elements are bytes of 0 and 1: the unsigned 8-bit routine serves them.
    withElementType<double, float, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, LogicalElements>(
        qlGetClassID(result),
        [&]<typename T>() {
            // Integer types hold no NaN and skip this pass. It comes before reconstruct, which
            // overwrites I.
            if constexpr (std::is_floating_point_v<T>)
                checkNoNaNs(static_cast<const T*>(I), static_cast<const T*>(J), n);
            reconstruct(static_cast<T*>(I), static_cast<const T*>(J), n, walkers.all.get(), walkers.preceding.get(),
                        walkers.following.get());
        },
        [] { raiseError("Images:geofill:badClass", "Unsupported input class."); });
}

}  // namespace

extern "C" void pakFunction(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]) {
    checkInputs(numOutputs, outputs, numInputs, inputs);
    const qlArray* marker = inputs[0];
    const qlArray* mask = inputs[1];
    // The copy is both starting image and result: reconstruct raises its pixels in place, and the
    // caller's marker stays as it was.
    outputs[0] = qlDuplicateArray(marker);
    if (qlIsEmpty(outputs[0])) return;

    const int32_t n = qlGetNumberOfElements(marker);
    const int32_t numDims = qlGetNumberOfDimensions(marker);
    const int32_t* dims = qlGetDimensions(marker);
    const NeighborhoodPtr nh(numInputs >= 3 ? neighborhoodFromDomain(inputs[2], CENTER_MIDDLE_LOW)
                                            : fullNeighborhood(numDims));
    keepReachableOffsets(nh.get(), dims, numDims);
    // The order must match the members of Walkers: all three have one type, so a swap would still
    // compile. A full 3-by-3 neighbourhood gives 4 preceding, 4 following and 8 in all.
    const Walkers walkers{
        WalkerPtr(createWalker(nh.get(), dims, numDims, DROP_CENTER | DROP_FOLLOWING)),
        WalkerPtr(createWalker(nh.get(), dims, numDims, DROP_CENTER | DROP_PRECEDING)),
        WalkerPtr(createWalker(nh.get(), dims, numDims, DROP_CENTER)),
    };
    dispatch(outputs[0], mask, n, walkers);
}

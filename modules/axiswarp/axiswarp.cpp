// Separable resampling of an N-dimensional array through a coordinate map:
//   B = axiswarp(A, M, AXES_A, AXES_B, SIZE_A, SIZE_B, F, R)
#include "axis_warp.h"
#include "module_error.h"

namespace {

// Positions in the argument list, used directly as indexes into inputs, so the order here is the
// calling order.
enum Input { A = 0, M, AXES_A, AXES_B, SIZE_A, SIZE_B, F, R };

}  // namespace

extern "C" void pakFunction(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]) {
    // Checked before inputs is touched, since inputs[R] reads the eighth entry.
    if (numInputs != 8) raiseError("Images:axiswarp:eightInputsAreRequired", "Eight input arguments are required.");
    if (numOutputs > 1) raiseError("Images:axiswarp:tooManyOutputs", "Too many output arguments.");

    const qlArray* r = inputs[R];
    if (!qlIsStruct(r)) raiseError("Images:axiswarp:inputRMustBeStruct", "R must be a struct.");
    const qlArray* rdata = qlGetField(r, 0, "rdata");
    if (rdata == nullptr) raiseError("Images:axiswarp:missingRdataFieldInR", "R must have an rdata field.");
    // rdata must be known to be a struct before K is looked up in it.
    if (!qlIsStruct(rdata)) raiseError("Images:axiswarp:rdataMustBeAStruct", "R.rdata must be a struct.");
    const qlArray* padmethod = qlGetField(r, 0, "padmethod");
    if (padmethod == nullptr) raiseError("Images:axiswarp:missingPadmethodFieldInR", "R must have a padmethod field.");
    const qlArray* K = qlGetField(rdata, 0, "K");
    // Only an absent field is refused here; an empty K passes, and makeKernelList reads it as
    // nearest neighbour in every dimension.
    if (K == nullptr)
        raiseError("Images:axiswarp:rdataMustHaveKField", "R.rdata must have a K (interpolating kernel) field.");

    // R is not passed on whole: its padmethod and K fields take its place.
    axiswarp::AxisWarp warp({inputs[A], inputs[M], inputs[AXES_A], inputs[AXES_B], inputs[SIZE_A], inputs[SIZE_B],
                             inputs[F], padmethod, K});
    outputs[0] = warp.resample();
}

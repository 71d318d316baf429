// negate: (IMAGE uint8) -> 255 - IMAGE, the smallest useful module. Arguments are checked before
// any work; a failure leaves through the host's error call, which never returns.
#include "host_interface.h"

#include <cstdint>

void pakFunction(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]) {
    if (numInputs != 1) pakErrMsgIdAndTxt("Negate:negate:wrongNumInputs", "One input is required.");
    if (numOutputs > 1) pakErrMsgIdAndTxt("Negate:negate:tooManyOutputs", "Too many output arguments.");
    const qlArray* image = inputs[0];
    if (!qlIsUint8(image) || qlIsComplex(image))
        pakErrMsgIdAndTxt("Negate:negate:notUint8", "IMAGE must be a real uint8 array.");

    qlArray* result =
        qlCreateNumericArray(qlGetNumberOfDimensions(image), qlGetDimensions(image), qlUINT8_CLASS, qlREAL);
    const auto* in = static_cast<const uint8_t*>(qlGetData(image));
    auto* out = static_cast<uint8_t*>(qlGetData(result));
    for (int32_t i = 0, n = qlGetNumberOfElements(image); i < n; ++i) out[i] = static_cast<uint8_t>(255 - in[i]);
    outputs[0] = result;
}

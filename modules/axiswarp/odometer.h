// A counter over a box of indices, first digit fastest: the walk over B's transform
// locations, over its slices, and over a stencil's taps.
#pragma once

#include <cstdint>

#include "host_vector.h"

namespace axiswarp {

struct Odometer {
    int32_t numDigits = 0;
    int32_t position = 0;
    int32_t total = 1;  // product of the limits; the callers bound it to 32 bits beforehand
    HostVector<int32_t> limits;
    HostVector<int32_t> digits;
};

inline Odometer makeOdometer(int32_t numDigits, const int32_t* limits) {
    Odometer o;
    o.numDigits = numDigits;
    o.limits.assign(limits, limits + numDigits);
    o.digits.assign(static_cast<size_t>(numDigits), 0);
    for (int32_t limit : o.limits) o.total *= limit;
    return o;
}

inline void reset(Odometer& o) {
    for (int32_t& d : o.digits) d = 0;
    o.position = 0;
}

inline void advance(Odometer& o) {
    for (int32_t k = 0; k < o.numDigits; ++k) {
        if (++o.digits[k] < o.limits[k]) break;
        o.digits[k] = 0;
    }
    ++o.position;
}

}  // namespace axiswarp

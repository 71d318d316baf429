// Element types of the grayscale methods, their identity values, and the one switch that
// maps a class identifier to the routine instantiated for its type.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "errors.h"
#include "host_interface.h"

// The value a pixel gets when no neighbour reaches it: below every value for dilation.
template <typename T>
T dilationIdentity() {
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(-qlGetInf());
    else
        return std::numeric_limits<T>::lowest();
}

template <typename T>
T erosionIdentity() {
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(qlGetInf());
    else
        return std::numeric_limits<T>::max();
}

// Calls fn.template operator()<T>() for the classes the neighbour walk handles; any other
// class (logical, the 64-bit integers, non-numeric) ends the call.
template <typename Fn>
void forWalkerClass(qlClassID classId, Fn&& fn) {
    switch (classId) {
        case qlDOUBLE_CLASS: return fn.template operator()<double>();
        case qlSINGLE_CLASS: return fn.template operator()<float>();
        case qlINT8_CLASS: return fn.template operator()<int8_t>();
        case qlUINT8_CLASS: return fn.template operator()<uint8_t>();
        case qlINT16_CLASS: return fn.template operator()<int16_t>();
        case qlUINT16_CLASS: return fn.template operator()<uint16_t>();
        case qlINT32_CLASS: return fn.template operator()<int32_t>();
        case qlUINT32_CLASS: return fn.template operator()<uint32_t>();
        default: raiseInvalidClass();
    }
}

// The line filters also take the 64-bit integer classes.
template <typename Fn>
void forLineClass(qlClassID classId, Fn&& fn) {
    switch (classId) {
        case qlINT64_CLASS: return fn.template operator()<int64_t>();
        case qlUINT64_CLASS: return fn.template operator()<uint64_t>();
        default: return forWalkerClass(classId, fn);
    }
}

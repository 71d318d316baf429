// The identity values of the grayscale methods: what a pixel gets when no neighbour reaches it.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "errors.h"
#include "host_interface.h"

// The value a pixel gets when no neighbour reaches it: below every value for dilation.
template <typename T>
T dilationIdentity() {
    if constexpr (std::is_floating_point_v<T>) return static_cast<T>(-qlGetInf());
    else return std::numeric_limits<T>::lowest();
}

template <typename T>
T erosionIdentity() {
    if constexpr (std::is_floating_point_v<T>) return static_cast<T>(qlGetInf());
    else return std::numeric_limits<T>::max();
}

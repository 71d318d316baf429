// Host arrays as Python values: NumPy arrays in the host's shape (element [i, j, ...] is the
// host element (i, j, ...)), char as str, cell as an object array.
#pragma once

#include <pybind11/pybind11.h>

#include "pak.h"

namespace doodle {

namespace py = pybind11;

// Takes the array over: a real numeric or logical result becomes a NumPy array over the
// host's own block, which lives as long as the NumPy array does.
py::object fromHost(pak::ArrayPtr a);

}  // namespace doodle

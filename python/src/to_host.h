// Python values as host arrays: NumPy arrays of every class the host has (borrowed in place when
// the runtime can read them as they lie), str as char, list and tuple as cell, dict as struct.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "pak.h"

namespace doodle {

namespace py = pybind11;

// The inputs of one call. Holds the host arrays and every Python object whose data a borrowed
// array reads, so all of it outlives the call.
class HostInputs {
public:
    void add(py::handle value);
    const std::vector<const qlArray*>& arrays() const { return views_; }

private:
    std::vector<pak::ArrayPtr> owned_;
    std::vector<const qlArray*> views_;
    std::vector<py::object> keepAlive_;
};

// One Python value as a host array; objects a borrowed array reads are appended to keepAlive.
pak::ArrayPtr toHost(py::handle value, std::vector<py::object>& keepAlive);

}  // namespace doodle

// The containers (lists, tuples, dicts, object arrays) a conversion has entered and not yet left.
// A container met again on its own path holds itself; the path's length bounds the recursion of
// the conversion, so a hostile value cannot exhaust the C stack.
#pragma once

#include <pybind11/pybind11.h>

namespace doodle {

namespace py = pybind11;

// Deeper than any module's arguments nest (a cell of images, a struct holding a cell).
constexpr int MAX_NESTING_DEPTH = 64;

// Enters `container` for the guard's lifetime; a ValueError when it is already on the path
// (a cycle) or the path is MAX_NESTING_DEPTH long.
class ContainerPathGuard {
public:
    explicit ContainerPathGuard(py::handle container);
    ~ContainerPathGuard();
    ContainerPathGuard(const ContainerPathGuard&) = delete;
    ContainerPathGuard& operator=(const ContainerPathGuard&) = delete;
};

}  // namespace doodle

#include "container_path.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <string>
#include <vector>

namespace doodle {

namespace {

// One path per thread: a conversion runs on one thread, and another thread may convert its own
// arguments while this one has released the GIL for a copy.
thread_local std::vector<PyObject*> openContainers;

std::string kindOf(py::handle container) {
    if (py::isinstance<py::array>(container)) return "object array";
    return py::str(container.get_type().attr("__name__")).cast<std::string>();
}

}  // namespace

ContainerPathGuard::ContainerPathGuard(py::handle container) {
    if (std::find(openContainers.begin(), openContainers.end(), container.ptr()) != openContainers.end())
        throw py::value_error("the " + kindOf(container) + " holds itself, so it cannot be passed to a module");
    if (openContainers.size() >= static_cast<size_t>(MAX_NESTING_DEPTH))
        throw py::value_error("containers nested deeper than " + std::to_string(MAX_NESTING_DEPTH) +
                              " levels cannot be passed to a module");
    openContainers.push_back(container.ptr());
}

ContainerPathGuard::~ContainerPathGuard() { openContainers.pop_back(); }

}  // namespace doodle

/*
 * Turns one host array into a Python value, choosing the path by its class. fromHost holds the
 * array through its owning pointer and passes that ownership on to the numeric or cell path; cells
 * come back into fromHost for their elements. Real data is wrapped in place, while complex data
 * and text are copied, and sparse or struct arrays raise a TypeError.
 */
#include "from_host.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "host_classes.h"

namespace doodle {

using namespace pybind11::literals;

namespace {

// NumPy's dtype for a numeric or logical class, from NumPy's table of built-in types (no
// parsing of a name on every result).
py::dtype dtypeOf(const qlArray* a) {
    const qlClassID id = qlGetClassID(a);
    if (id == qlLOGICAL_CLASS) return py::dtype::of<bool>();
    return ql::withTypedClass(
        id, []<typename T>() { return py::dtype::of<T>(); },
        [a]() -> py::dtype { throw py::type_error(std::string(qlGetClassName(a)) + " results are not supported"); });
}

std::vector<py::ssize_t> shapeOf(const qlArray* a) {
    const int32_t* d = qlGetDimensions(a);
    return std::vector<py::ssize_t>(d, d + qlGetNumberOfDimensions(a));
}

// Each stride is the item size times all earlier sizes: a 3 x 4 array of doubles gets 8 and 24
// bytes.
std::vector<py::ssize_t> columnMajorStrides(const std::vector<py::ssize_t>& shape, py::ssize_t itemSize) {
    std::vector<py::ssize_t> strides;
    for (py::ssize_t s : shape) {
        strides.push_back(itemSize);
        itemSize *= s;
    }
    return strides;
}

py::object numericFromHost(pak::ArrayPtr a) {
    const py::dtype real = dtypeOf(a.get());
    const auto shape = shapeOf(a.get());
    const auto strides = columnMajorStrides(shape, real.itemsize());
    if (!qlIsComplex(a.get())) {
        // The data pointer is taken before release() empties `a`. The capsule then destroys the
        // host array once NumPy drops its last reference; without a base object, py::array would
        // copy the data.
        void* data = qlGetData(a.get());
        py::capsule owner(a.release(), [](void* p) { qlDestroyArray(static_cast<qlArray*>(p)); });
        return py::array(real, shape, strides, data, owner);
    }
    // NumPy keeps complex values interleaved: the one copy joins the two blocks.
    const py::object np = py::module_::import("numpy");
    // result_type picks a complex type wide enough for the class: single gives complex64, double
    // complex128.
    py::object z =
        np.attr("empty")(py::tuple(py::cast(shape)), np.attr("result_type")(real, np.attr("complex64")), "F");
    const py::object ellipsis = py::reinterpret_borrow<py::object>(Py_Ellipsis);
    // This capsule frees nothing: it only makes py::array wrap the blocks without copying, while
    // `a` keeps ownership until both assignments are done.
    py::capsule none(a.get(), [](void*) {});
    z.attr("real")[ellipsis] = py::array(real, shape, strides, qlGetData(a.get()), none);
    z.attr("imag")[ellipsis] = py::array(real, shape, strides, qlGetImagData(a.get()), none);
    return z;
}

py::object cellFromHost(pak::ArrayPtr a) {
    const py::object np = py::module_::import("numpy");
    const auto shape = shapeOf(a.get());
    const int32_t n = qlGetNumberOfElements(a.get());
    py::list items;
    for (int32_t i = 0; i < n; ++i) {
        const qlArray* child = qlGetCell(a.get(), i);
        // The cell still owns its child, so fromHost, which takes ownership, gets a duplicate; an
        // unset element becomes None.
        items.append(child == nullptr ? py::none() : fromHost(pak::ArrayPtr(qlDuplicateArray(child))));
    }
    // Filled one element at a time, because NumPy could merge equally shaped children into one
    // larger array. The "F" reshape restores host order: in a 2 x 2 cell, item 1 lands at [1, 0].
    py::object out = np.attr("empty")(n, "object");
    for (int32_t i = 0; i < n; ++i) out[py::int_(i)] = items[static_cast<size_t>(i)];
    return out.attr("reshape")(py::tuple(py::cast(shape)), "order"_a = "F");
}

}  // namespace

py::object fromHost(pak::ArrayPtr a) {
    if (!a) return py::none();
    if (qlIsSparse(a.get())) throw py::type_error("sparse results are not supported");
    switch (qlGetClassID(a.get())) {
        case qlCHAR_CLASS: {
            char* text = qlArrayToString(a.get());
            std::string s = text != nullptr ? text : "";
            qlFree(text);
            return py::str(s);
        }
        case qlCELL_CLASS: return cellFromHost(std::move(a));
        case qlSTRUCT_CLASS: throw py::type_error("struct results are not supported");
        default: return numericFromHost(std::move(a));
    }
}

}  // namespace doodle

#include "to_host.h"

#include <pybind11/complex.h>
#include <pybind11/numpy.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include "borrowed_array.h"
#include "column_major_copy.h"
#include "container_path.h"
#include "host_classes.h"

namespace doodle {

namespace {

// Complex values have no class of their own: complex128 is the double class with `complex` set.
struct HostClass {
    qlClassID id;
    bool complex;
};

// NumPy's kind letter for elements of type T.
template <typename T>
constexpr char numpyKind() {
    return std::is_floating_point_v<T> ? 'f' : std::is_signed_v<T> ? 'i' : 'u';
}

// The first typed class whose elements have NumPy's kind and size: the numeric classes come
// before logical and char, which share their types.
HostClass hostClassOf(const py::dtype& dtype) {
    const char kind = dtype.kind();
    if (kind == 'b') return {qlLOGICAL_CLASS, false};
    const bool complex = kind == 'c';
    const char partKind = complex ? 'f' : kind;
    const auto partSize = complex ? dtype.itemsize() / 2 : dtype.itemsize();
    std::optional<qlClassID> found;
    ql::forEachTypedClass([&]<typename C>() {
        using T = typename C::type;
        if (!found && numpyKind<T>() == partKind && static_cast<py::ssize_t>(sizeof(T)) == partSize) found = C::id;
    });
    if (!found)
        throw py::type_error("arrays of dtype " + dtype.attr("name").cast<std::string>() + " have no host class");
    return {*found, complex};
}

// NumPy's shape is the host's: element [i, j, ...] is the host element (i, j, ...). A 0-d
// array is 1 x 1 and a 1-d array of n elements an n x 1 column.
pak::Dims hostDims(const py::array& a) {
    pak::Dims dims;
    for (py::ssize_t k = 0; k < a.ndim(); ++k) {
        // Checked before the cast below, which would otherwise wrap. Only single dimensions are
        // tested here; the product is checked when the host array is created.
        if (a.shape(k) > std::numeric_limits<int32_t>::max())
            throw py::value_error("array dimension " + std::to_string(k) + " exceeds 2^31-1 elements");
        dims.push_back(static_cast<int32_t>(a.shape(k)));
    }
    while (dims.size() < 2) dims.push_back(1);
    return dims;
}

// A NumPy view, in the shape of `like`, of a host data block in column-major order; the
// block's owner outlives it.
py::array columnMajorView(const py::dtype& dtype, const py::array& like, void* data) {
    std::vector<py::ssize_t> shape(like.shape(), like.shape() + like.ndim()), strides;
    // The first index moves fastest: a 3 x 4 double array gets strides of 8 and 24 bytes.
    py::ssize_t stride = dtype.itemsize();
    for (py::ssize_t d : shape) {
        strides.push_back(stride);
        stride *= d;
    }
    // Passing a base object keeps pybind11 from copying the data; the capsule's destructor does
    // nothing because the host array frees the block.
    return py::array(dtype, shape, strides, data, py::capsule(data, [](void*) {}));
}

// Whether the elements are in this machine's byte order, read from the dtype itself (no
// attribute lookup while the call holds the GIL).
bool nativeByteOrder(const py::dtype& dtype) {
    const char order = dtype.byteorder();
    const char native = std::endian::native == std::endian::little ? '<' : '>';
    return order == '=' || order == '|' || order == native;
}

bool borrowable(const py::array& a, const HostClass& c) {
    const int flags = a.flags();
    return !c.complex && a.size() > 0 && (flags & py::array::f_style) &&
           (flags & py::detail::npy_api::NPY_ARRAY_ALIGNED_) && nativeByteOrder(a.dtype());
}

// A str's UTF-8 bytes; a str that has none (a lone surrogate) raises Python's UnicodeEncodeError.
std::string utf8Text(py::handle text) {
    Py_ssize_t size = 0;
    const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (bytes == nullptr) throw py::error_already_set();
    return std::string(bytes, static_cast<size_t>(size));
}

pak::ArrayPtr cellFromObjects(const py::array& a, std::vector<py::object>& keepAlive) {
    const ContainerPathGuard entered(a);
    const pak::Dims dims = hostDims(a);
    pak::ArrayPtr cell(qlCreateCellArray(static_cast<int32_t>(dims.size()), dims.data()));
    // Column-major order of the elements: flatten in Fortran order.
    py::list items = a.attr("flatten")("F").attr("tolist")();
    for (size_t i = 0; i < items.size(); ++i)
        qlSetCell(cell.get(), static_cast<int32_t>(i), toHost(items[i], keepAlive).release());
    return cell;
}

pak::ArrayPtr fromNumpy(const py::array& a, std::vector<py::object>& keepAlive) {
    if (a.dtype().kind() == 'O') return cellFromObjects(a, keepAlive);
    const HostClass c = hostClassOf(a.dtype());
    const pak::Dims dims = hostDims(a);
    if (borrowable(a, c)) {
        keepAlive.push_back(a);
        return pak::ArrayPtr(qlCreateBorrowedArray(static_cast<int32_t>(dims.size()), dims.data(), c.id, a.data()));
    }
    // The one copy into the host's column-major blocks: our tiled copy for values in native byte
    // order (without the GIL: `a` is held, so its block stays), NumPy's assignment where bytes
    // must be swapped or complex values split.
    pak::ArrayPtr h = pak::makeNumeric(c.id, dims, c.complex);
    if (qlGetNumberOfElements(h.get()) == 0) return h;
    if (!c.complex && nativeByteOrder(a.dtype())) {
        py::gil_scoped_release released;
        copyToColumnMajor(a.data(), a.shape(), a.strides(), static_cast<int>(a.ndim()),
                          static_cast<size_t>(a.itemsize()), qlGetData(h.get()));
        return h;
    }
    const py::object ellipsis = py::reinterpret_borrow<py::object>(Py_Ellipsis);
    if (!c.complex) {
        columnMajorView(py::dtype::from_args(a.dtype().attr("newbyteorder")("=")), a, qlGetData(h.get()))[ellipsis] = a;
        return h;
    }
    const py::dtype part = py::dtype(c.id == qlDOUBLE_CLASS ? "float64" : "float32");
    columnMajorView(part, a, qlGetData(h.get()))[ellipsis] = a.attr("real");
    columnMajorView(part, a, qlGetImagData(h.get()))[ellipsis] = a.attr("imag");
    return h;
}

pak::ArrayPtr cellFromSequence(const py::sequence& items, std::vector<py::object>& keepAlive) {
    const ContainerPathGuard entered(items);
    const int32_t dims[2] = {1, static_cast<int32_t>(items.size())};
    pak::ArrayPtr cell(qlCreateCellArray(2, dims));
    for (size_t i = 0; i < items.size(); ++i)
        qlSetCell(cell.get(), static_cast<int32_t>(i), toHost(items[i], keepAlive).release());
    return cell;
}

pak::ArrayPtr structFromDict(const py::dict& fields, std::vector<py::object>& keepAlive) {
    const ContainerPathGuard entered(fields);
    std::vector<std::string> names;
    for (auto item : fields) {
        if (!py::isinstance<py::str>(item.first)) throw py::type_error("struct field names must be str");
        names.push_back(utf8Text(item.first));
    }
    std::vector<const char*> pointers;
    for (const std::string& n : names) pointers.push_back(n.c_str());
    const int32_t dims[2] = {1, 1};
    pak::ArrayPtr s(qlCreateStructArray(2, dims, static_cast<int32_t>(names.size()), pointers.data()));
    size_t i = 0;
    for (auto item : fields) qlSetField(s.get(), 0, names[i++].c_str(), toHost(item.second, keepAlive).release());
    return s;
}

}  // namespace

pak::ArrayPtr toHost(py::handle value, std::vector<py::object>& keepAlive) {
    if (value.is_none()) return pak::makeNumeric(qlDOUBLE_CLASS, {0, 0});
    if (py::isinstance<py::str>(value)) return pak::makeString(utf8Text(value));
    if (py::isinstance<py::bool_>(value))
        return pak::makeLogical({1, 1}, {value.cast<bool>() ? uint8_t{1} : uint8_t{0}});
    // Plain Python numbers are the host's double scalars, as literals are there.
    if (PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr())) return pak::makeScalar(value.cast<double>());
    if (PyComplex_Check(value.ptr())) {
        const auto z = value.cast<std::complex<double>>();
        return pak::makeComplex<double>({1, 1}, {z.real()}, {z.imag()});
    }
    if (py::isinstance<py::array>(value)) return fromNumpy(py::reinterpret_borrow<py::array>(value), keepAlive);
    if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value))
        return cellFromSequence(py::reinterpret_borrow<py::sequence>(value), keepAlive);
    if (py::isinstance<py::dict>(value)) return structFromDict(py::reinterpret_borrow<py::dict>(value), keepAlive);
    // NumPy scalars and anything else NumPy can read keep their dtype.
    if (py::hasattr(value, "__array__") || py::isinstance(value, py::module_::import("numpy").attr("generic")))
        return fromNumpy(py::module_::import("numpy").attr("asarray")(value), keepAlive);
    throw py::type_error("cannot pass a " + py::str(value.get_type().attr("__name__")).cast<std::string>() +
                         " to a module");
}

// The view is taken from the stored pointer, and growth of owned_ moves only the pointers, not the
// arrays. If the conversion throws, neither vector has changed.
void HostInputs::add(py::handle value) {
    owned_.push_back(toHost(value, keepAlive_));
    views_.push_back(owned_.back().get());
}

}  // namespace doodle

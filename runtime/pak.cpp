/*
 * Builds host arrays from C++ values, reads them back, and calls modules by name. The builders
 * return owning pointers, so an array is destroyed if a later step raises; call takes plain
 * pointers and leaves its inputs with the caller.
 */
#include "pak.h"

namespace pak {

ArrayPtr makeNumeric(qlClassID classId, const Dims& dims, bool complex) {
    const auto n = static_cast<int32_t>(dims.size());
    // Logical arrays have their own creation function, and the complex flag has no effect on them.
    if (classId == qlLOGICAL_CLASS) return ArrayPtr(qlCreateLogicalArray(n, dims.data()));
    return ArrayPtr(qlCreateNumericArray(n, dims.data(), classId, complex ? qlCOMPLEX : qlREAL));
}

ArrayPtr makeLogical(const Dims& dims, const std::vector<uint8_t>& values) {
    ArrayPtr a = makeNumeric(qlLOGICAL_CLASS, dims);
    if (!values.empty()) {
        if (values.size() != static_cast<size_t>(qlGetNumberOfElements(a.get())))
            ql::raise("pak:helper:sizeMismatch", "Value count does not match the array size.");
        std::memcpy(qlGetLogicals(a.get()), values.data(), values.size());
    }
    return a;
}

ArrayPtr makeScalar(double value) { return makeArray<double>({1, 1}, {value}); }

ArrayPtr makeString(const std::string& text) { return ArrayPtr(qlCreateString(text.c_str())); }

ArrayPtr makeCell(std::vector<ArrayPtr> items) {
    const int32_t dims[2] = {1, static_cast<int32_t>(items.size())};
    ArrayPtr cell(qlCreateCellArray(2, dims));
    // Ownership passes one item at a time; items not yet reached still belong to the vector.
    for (size_t i = 0; i < items.size(); ++i) qlSetCell(cell.get(), static_cast<int32_t>(i), items[i].release());
    return cell;
}

ArrayPtr makeSparse(int32_t m, int32_t n, qlClassID classId) {
    return ArrayPtr(qlCreateSparseMatrix(m, n, 1, classId, qlREAL));
}

Dims dimsOf(const qlArray* a) {
    const int32_t* d = qlGetDimensions(a);
    return Dims(d, d + qlGetNumberOfDimensions(a));
}

// 64-bit integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
std::vector<double> valuesAsDouble(const qlArray* a) {
    return ql::withTypedClass(
        qlGetClassID(a),
        [&]<typename T>() {
            const std::vector<T> v = values<T>(a);
            return std::vector<double>(v.begin(), v.end());
        },
        [] { return std::vector<double>(); });
}

// Module::call turns errors inside the module into a result, but finding or loading it can raise
// before that. Catching HostError here gives both kinds the same form; other exceptions pass
// through.
CallResult call(const std::string& name, const std::vector<const qlArray*>& inputs, int numOutputs) {
    try {
        return loadedModule(name).call(numOutputs, inputs);
    } catch (const ql::HostError& e) {
        CallResult r;
        r.identifier = e.identifier();
        r.message = e.what();
        return r;
    }
}

std::ostream& operator<<(std::ostream& out, const CallResult& r) {
    if (r.ok) return out << "ok (" << r.outputs.size() << " output slot(s))";
    return out << "error " << r.identifier << ": " << r.message;
}

}  // namespace pak

// A small C++ front for tests and benchmarks: build arrays and call a module in one line each.
//   auto a = pak::makeArray<double>({2, 2}, {1, 2, 3, 4});
//   auto r = pak::call("stripWeightCore", {a.get(), w.get(), i.get()});
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "host_classes.h"
#include "host_error.h"
#include "module.h"
#include "thread_count.h"

namespace pak {

using ql::classOf;

using Dims = std::vector<int32_t>;

// A zero-filled array of any numeric, logical or char class.
ArrayPtr makeNumeric(qlClassID classId, const Dims& dims, bool complex = false);

// An array of T's class; `values` in column-major order, or empty for zeros.
template <typename T>
ArrayPtr makeArray(const Dims& dims, const std::vector<T>& values = {}) {
    ArrayPtr a = makeNumeric(classOf<T>(), dims);
    if (!values.empty()) {
        if (values.size() != static_cast<size_t>(qlGetNumberOfElements(a.get())))
            ql::raise("pak:helper:sizeMismatch", "Value count does not match the array size.");
        std::memcpy(qlGetData(a.get()), values.data(), values.size() * sizeof(T));
    }
    return a;
}

template <typename T>
ArrayPtr makeComplex(const Dims& dims, const std::vector<T>& re, const std::vector<T>& im) {
    ArrayPtr a = makeNumeric(classOf<T>(), dims, true);
    const size_t n = static_cast<size_t>(qlGetNumberOfElements(a.get()));
    if (re.size() != n || im.size() != n)
        ql::raise("pak:helper:sizeMismatch", "Value count does not match the array size.");
    std::memcpy(qlGetData(a.get()), re.data(), n * sizeof(T));
    std::memcpy(qlGetImagData(a.get()), im.data(), n * sizeof(T));
    return a;
}

ArrayPtr makeLogical(const Dims& dims, const std::vector<uint8_t>& values = {});
ArrayPtr makeScalar(double value);
ArrayPtr makeString(const std::string& text);
// A 1 x n cell of the given arrays (taking ownership).
ArrayPtr makeCell(std::vector<ArrayPtr> items);
ArrayPtr makeSparse(int32_t m, int32_t n, qlClassID classId = qlDOUBLE_CLASS);

Dims dimsOf(const qlArray* a);

template <typename T>
std::vector<T> values(const qlArray* a) {
    const auto* p = static_cast<const T*>(qlGetData(a));
    return std::vector<T>(p, p + qlGetNumberOfElements(a));
}

// The real parts of any class with typed elements, as doubles (empty for the others).
std::vector<double> valuesAsDouble(const qlArray* a);

template <typename T>
std::vector<T> imagValues(const qlArray* a) {
    const auto* p = static_cast<const T*>(qlGetImagData(a));
    if (p == nullptr) return {};
    return std::vector<T>(p, p + qlGetNumberOfElements(a));
}

CallResult call(const std::string& module, const std::vector<const qlArray*>& inputs, int numOutputs = 1);

std::ostream& operator<<(std::ostream& out, const CallResult& r);

}  // namespace pak

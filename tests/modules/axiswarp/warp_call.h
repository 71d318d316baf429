// Building the eight inputs of an axiswarp call in a few lines, and calling it.
#pragma once

#include <string>
#include <vector>

#include "host_runtime.h"
#include "pak.h"

namespace warptest {

using pak::ArrayPtr;

inline ArrayPtr row(const std::vector<double>& values) {
    return pak::makeArray<double>({1, static_cast<int32_t>(values.size())}, values);
}

// {halfWidth, samples}
inline ArrayPtr kernel(double halfWidth, const std::vector<double>& samples) {
    std::vector<ArrayPtr> parts;
    parts.push_back(pak::makeScalar(halfWidth));
    parts.push_back(row(samples));
    return pak::makeCell(std::move(parts));
}

inline ArrayPtr cellOf(std::vector<ArrayPtr> items) { return pak::makeCell(std::move(items)); }

inline ArrayPtr emptyDouble() { return pak::makeArray<double>({0, 0}); }

// A 1 x 1 struct with the given fields (taking ownership).
inline ArrayPtr structOf(const std::vector<std::pair<const char*, ArrayPtr>>& fields) {
    std::vector<const char*> names;
    for (const auto& f : fields) names.push_back(f.first);
    const int32_t dims[2] = {1, 1};
    ArrayPtr s(qlCreateStructArray(2, dims, static_cast<int32_t>(names.size()), names.data()));
    for (const auto& f : fields) qlSetField(s.get(), 0, f.first, const_cast<ArrayPtr&>(f.second).release());
    return s;
}

// R = struct('rdata', struct('K', K), 'padmethod', padmethod)
inline ArrayPtr resampler(ArrayPtr K, const std::string& padmethod) {
    std::vector<std::pair<const char*, ArrayPtr>> rdata;
    rdata.emplace_back("K", std::move(K));
    std::vector<std::pair<const char*, ArrayPtr>> r;
    r.emplace_back("rdata", structOf(rdata));
    r.emplace_back("padmethod", pak::makeString(padmethod));
    return structOf(r);
}

struct WarpArgs {
    ArrayPtr A, M, axesA, axesB, sizeA, sizeB, F, R;

    std::vector<const qlArray*> inputs() const {
        return {A.get(), M.get(), axesA.get(), axesB.get(), sizeA.get(), sizeB.get(), F.get(), R.get()};
    }
    pak::CallResult call(int numOutputs = 1) const { return pak::call("axiswarp", inputs(), numOutputs); }
};

// A 1-D warp of a row vector A (size 1 x n, transform dimension 2) to 1 x count locations.
inline WarpArgs rowWarp(ArrayPtr A, const std::vector<double>& coords, ArrayPtr K, const std::string& pad,
                        ArrayPtr F = emptyDouble()) {
    const auto n = static_cast<double>(qlGetNumberOfElements(A.get()));
    const auto count = static_cast<double>(coords.size());
    return {std::move(A), pak::makeArray<double>({static_cast<int32_t>(coords.size()), 1}, coords),
            row({2}),     row({2}),
            row({1, n}),  row({1, count}),
            std::move(F), resampler(std::move(K), pad)};
}

}  // namespace warptest

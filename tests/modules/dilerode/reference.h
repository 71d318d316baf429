// Plain brute-force morphology written from the definitions: every pixel visits every
// structuring-element offset, with subscripts, and pixels outside the image are left out.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace ref {

using Dims = std::vector<int32_t>;

// One nonzero structuring-element entry: its offset from the centre and, for heights, the
// linear index of the mask element it came from.
struct Element {
    std::vector<int32_t> offset;
    int32_t maskIndex;
};

// Nonzero elements of a mask; the centre of a dimension of size s is floor((s - 1) / 2).
std::vector<Element> maskElements(const Dims& maskDims, const std::vector<double>& mask);

// All of {-1, 0, 1}^n with at most `maxNonzero` nonzero components: 4 and 8 in 2-D, 6, 18
// and 26 in 3-D.
std::vector<Element> connectivityElements(int connectivity);

// Calls visit(linear index, element) for every element e for which x + sign * e.offset
// lies inside an image of size dims (padded with 1 beyond its own dimensions).
template <typename Visit>
void forEachInside(const Dims& dims, int64_t x, const std::vector<Element>& elements, int sign, Visit visit) {
    size_t numDims = dims.size();
    for (const Element& e : elements) numDims = std::max(numDims, e.offset.size());
    std::vector<int64_t> size(numDims, 1), subs(numDims, 0);
    for (size_t k = 0; k < dims.size(); ++k) size[k] = dims[k];
    int64_t rest = x;
    for (size_t k = 0; k < numDims; ++k) {
        subs[k] = rest % size[k];
        rest /= size[k];
    }
    for (const Element& e : elements) {
        bool inside = true;
        int64_t linear = 0, stride = 1;
        for (size_t k = 0; k < numDims; ++k) {
            const int64_t component = k < e.offset.size() ? e.offset[k] : 0;
            const int64_t y = subs[k] + sign * component;
            if (y < 0 || y >= size[k]) inside = false;
            linear += y * stride;
            stride *= size[k];
        }
        if (inside) visit(linear, e);
    }
}

inline int64_t countOf(const Dims& dims) {
    int64_t n = 1;
    for (int32_t s : dims) n *= s;
    return n;
}

// Dilation: true where some in(x - o) is true. Erosion: true where every in(x + o) is.
std::vector<uint8_t> binary(const Dims& dims, const std::vector<uint8_t>& in, const std::vector<Element>& se,
                            bool dilate);

template <typename T>
T lowestOf() {
    if constexpr (std::is_floating_point_v<T>) return -std::numeric_limits<T>::infinity();
    else return std::numeric_limits<T>::lowest();
}

template <typename T>
T highestOf() {
    if constexpr (std::is_floating_point_v<T>) return std::numeric_limits<T>::infinity();
    else return std::numeric_limits<T>::max();
}

// Dilation: maximum of in(x - o); erosion: minimum of in(x + o); the class's extreme where
// no offset lands inside.
template <typename T>
std::vector<T> flat(const Dims& dims, const std::vector<T>& in, const std::vector<Element>& se, bool dilate) {
    std::vector<T> out(in.size());
    for (int64_t x = 0; x < countOf(dims); ++x) {
        T best = dilate ? lowestOf<T>() : highestOf<T>();
        forEachInside(dims, x, se, dilate ? -1 : 1, [&](int64_t y, const Element&) {
            if (dilate && in[y] > best) best = in[y];
            if (!dilate && in[y] < best) best = in[y];
        });
        out[x] = best;
    }
    return out;
}

// Dilation: maximum of in(x - o) + h(o); erosion: minimum of in(x + o) - h(o); integer
// classes limited to their range and rounded half up; NaN sums never win.
template <typename T>
std::vector<T> nonflat(const Dims& dims, const std::vector<T>& in, const std::vector<Element>& se,
                       const std::vector<double>& heights, bool dilate) {
    std::vector<T> out(in.size());
    for (int64_t x = 0; x < countOf(dims); ++x) {
        double best = dilate ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        forEachInside(dims, x, se, dilate ? -1 : 1, [&](int64_t y, const Element& e) {
            const double h = heights[e.maskIndex];
            const double v = dilate ? static_cast<double>(in[y]) + h : static_cast<double>(in[y]) - h;
            if (dilate ? v > best : v < best) best = v;
        });
        if constexpr (std::is_floating_point_v<T>) {
            out[x] = static_cast<T>(best);
        } else {
            best = std::min(std::max(best, static_cast<double>(lowestOf<T>())), static_cast<double>(highestOf<T>()));
            out[x] = static_cast<T>(std::floor(best + 0.5));
        }
    }
    return out;
}

}  // namespace ref

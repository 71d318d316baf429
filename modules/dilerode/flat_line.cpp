/*
 * Dilates or erodes an image by a flat mask that is one unbroken run along a single dimension,
 * with about three picks per buffered element whatever the run's length. The mask test reduces the
 * mask to dimension d, run length L and centre offset e, which the two entry points at the end
 * take in place of the mask. The image is then cut into lines along d, which are gathered in
 * groups into contiguous buffers, filtered one by one and scattered into the result.
 */
#include "flat_line.h"

#include <algorithm>

#include "element_class.h"
#include "element_type.h"
#include "errors.h"
#include "work_memory.h"

namespace {

// A comparison with NaN is false, so a stays when either value is NaN, and also on a tie such as 0
// and -0; the argument order therefore matters for floating-point lines.
struct Larger {
    template <typename T>
    T operator()(T a, T b) const { return b > a ? b : a; }
};

struct Smaller {
    template <typename T>
    T operator()(T a, T b) const { return b < a ? b : a; }
};

// output[k] = pick over line positions k + shift .. k + shift + L - 1.
template <typename T, typename Pick>
void window_filter(T* line, T* forward, T* backward, T* output, T pad, int32_t L, int64_t shift, int32_t n,
                   int32_t P, Pick pick) {
    // The pad is the identity of the pick, so the filler that completes the last block stands for
    // no neighbour.
    std::fill(line + n, line + P, pad);
    for (int32_t start = 0; start < P; start += L) {
        const int32_t end = start + L - 1;
        forward[start] = line[start];
        for (int32_t i = start + 1; i <= end; ++i) forward[i] = pick(forward[i - 1], line[i]);
        backward[end] = line[end];
        for (int32_t i = end - 1; i >= start; --i) backward[i] = pick(backward[i + 1], line[i]);
    }
    // A window touches at most two blocks: backward[lo] covers lo to the end of its block,
    // forward[hi] the start of its block to hi. With L = 3 and shift = -1, k = 5 gives lo = 4 and
    // hi = 6, so backward[4] holds elements 4 and 5 and forward[6] holds element 6. If one end
    // lies outside the line, the other scan already covers the whole part inside.
    for (int32_t k = 0; k < P; ++k) {
        const int64_t lo = k + shift;
        const int64_t hi = lo + L - 1;
        const T last = hi >= 0 && hi < P ? forward[hi] : pad;
        const T first = lo >= 0 && lo < P ? backward[lo] : pad;
        output[k] = pick(last, first);
    }
}

// Lines longer than the index range once padded to a multiple of L cannot be buffered.
int32_t paddedLength(int32_t n, int32_t L) {
    // Rounds up to whole blocks, in 64 bits so that the sum cannot overflow: n = 10 and L = 4 give
    // 13 / 4 * 4 = 12.
    const int64_t P = (int64_t{n} + L - 1) / L * L;
    if (P > INT32_MAX)
        raiseError("Images:dilerode:sizeTooLarge", "Image and neighborhood sizes exceed the 32-bit index range.");
    return static_cast<int32_t>(P);
}

template <typename T, bool Dilate>
void filterLine(T* line, T* forward, T* backward, T* output, int32_t L, int32_t e, int32_t n, int32_t P) {
    if constexpr (Dilate)
        line_max_filter(line, forward, backward, output, dilationIdentity<T>(), L, e, n, P);
    else
        line_min_filter(line, forward, backward, output, erosionIdentity<T>(), L, e, n, P);
}

// Lines along a dimension above the first lie `before` elements apart, and neighbouring
// lines share cache lines: copying a group of them together, element k of each in turn,
// reads every cache line once instead of once per line.
template <typename T>
int32_t lineGroupSize(int32_t before) {
    return before == 1 ? 1 : std::min<int32_t>(before, std::max<int32_t>(1, 64 / sizeof(T)));
}

// Element k of line j (j below count) is source[j + k * stride]; line j is kept at
// lines + j * P. A single line is one strided (or, with stride 1, block) copy.
template <typename T>
void gatherLines(const T* source, T* lines, int64_t stride, int32_t count, int32_t n, int32_t P) {
    if (count == 1) {
        strided_copy(source, lines, stride, 1, n);
        return;
    }
    for (int32_t k = 0; k < n; ++k) {
        const T* row = source + k * stride;
        for (int32_t j = 0; j < count; ++j) lines[int64_t{j} * P + k] = row[j];
    }
}

template <typename T>
void scatterLines(const T* lines, T* destination, int64_t stride, int32_t count, int32_t n, int32_t P) {
    if (count == 1) {
        strided_copy(lines, destination, 1, stride, n);
        return;
    }
    for (int32_t k = 0; k < n; ++k) {
        T* row = destination + k * stride;
        for (int32_t j = 0; j < count; ++j) row[j] = lines[int64_t{j} * P + k];
    }
}

template <typename T, bool Dilate>
void lineFilterImage(const qlArray* image, qlArray* result, int32_t d, int32_t L, int32_t e) {
    int32_t before, n, after;
    split_dims(qlGetNumberOfDimensions(image), qlGetDimensions(image), d, &before, &n, &after);
    if (qlGetNumberOfElements(image) == 0) return;
    const int32_t P = paddedLength(n, L);
    const int32_t group = lineGroupSize<T>(before);
    const size_t groupLength = static_cast<size_t>(group) * static_cast<size_t>(P);
    HostBuffer<T> lines = makeHostBuffer<T>(groupLength, OUT_OF_MEMORY_ID);
    // One line's worth is enough for the scans, since each line overwrites both before reading
    // them.
    HostBuffer<T> forward = makeHostBuffer<T>(P, OUT_OF_MEMORY_ID);
    HostBuffer<T> backward = makeHostBuffer<T>(P, OUT_OF_MEMORY_ID);
    HostBuffer<T> outputs = makeHostBuffer<T>(groupLength, OUT_OF_MEMORY_ID);
    const T* in = static_cast<const T*>(qlGetData(image));
    T* out = static_cast<T*>(qlGetData(result));
    const int64_t lineStep = int64_t{before} * n;
    // For a 4 x 5 x 3 image and d = 1, before = 4, n = 5 and after = 3: the line at b = 2, a = 1
    // starts at element 2 + 1 * 20 = 22 and steps by 4.
    for (int64_t a = 0; a < after; ++a) {
        for (int64_t b = 0; b < before; b += group) {
            const int64_t start = b + a * lineStep;
            const auto count = static_cast<int32_t>(std::min<int64_t>(group, before - b));
            gatherLines(in + start, lines.get(), before, count, n, P);
            for (int32_t j = 0; j < count; ++j)
                filterLine<T, Dilate>(lines.get() + int64_t{j} * P, forward.get(), backward.get(),
                                      outputs.get() + int64_t{j} * P, L, e, n, P);
            scatterLines(outputs.get(), out + start, before, count, n, P);
        }
    }
}

}  // namespace

// Dilation looks through the mirrored mask: L = 4 and e = 1 give shift -2 and the window k - 2 ..
// k + 1, where erosion takes k - 1 .. k + 2.
template <typename T>
void line_max_filter(T* line, T* forward, T* backward, T* output, T pad, int32_t L, int32_t e, int32_t n, int32_t P) {
    window_filter(line, forward, backward, output, pad, L, int64_t{e} - L + 1, n, P, Larger{});
}

template <typename T>
void line_min_filter(T* line, T* forward, T* backward, T* output, T pad, int32_t L, int32_t e, int32_t n, int32_t P) {
    window_filter(line, forward, backward, output, pad, L, -int64_t{e}, n, P, Smaller{});
}

// Writes d, L and e only when it returns true; a single-element mask has no extended dimension and
// gives false. e is the centre's position counted from the first nonzero element, negative when
// the run starts after the centre: 0 0 0 1 1 gives L = 2 and e = 2 - 3 = -1.
bool is_line_nhood(const qlArray* mask, int32_t* d, int32_t* L, int32_t* e) {
    const int32_t numElements = qlGetNumberOfElements(mask);
    if (numElements == 0) return false;
    const int32_t numDims = qlGetNumberOfDimensions(mask);
    const int32_t* dims = qlGetDimensions(mask);
    int32_t extended = 0;
    int32_t dim = 0;
    for (int32_t k = 0; k < numDims; ++k) {
        if (dims[k] != 1) {
            ++extended;
            dim = k;
        }
    }
    if (extended != 1) return false;

    const double* values = qlGetPr(mask);
    int32_t first = 0;
    while (first < numElements && values[first] == 0) ++first;
    if (first == numElements) return false;
    int32_t last = numElements - 1;
    while (values[last] == 0) --last;
    for (int32_t i = first + 1; i < last; ++i)
        if (values[i] == 0) return false;

    *d = dim;
    *L = last - first + 1;
    *e = (dims[dim] - 1) / 2 - first;
    return true;
}

void split_dims(int32_t numDims, const int32_t* dims, int32_t k, int32_t* before, int32_t* n, int32_t* after) {
    int64_t below = 1;
    int64_t above = 1;
    for (int32_t j = 0; j < numDims; ++j) {
        if (j < k) below *= dims[j];
        if (j > k) above *= dims[j];
    }
    *before = static_cast<int32_t>(below);
    *n = k < numDims ? dims[k] : 1;
    *after = static_cast<int32_t>(above);
}

namespace {

template <bool Dilate>
void lineFilterOfClass(const qlArray* image, qlArray* result, int32_t d, int32_t L, int32_t e) {
    withElementType<double, float, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t>(
        qlGetClassID(image), [&]<typename T>() { lineFilterImage<T, Dilate>(image, result, d, L, e); },
        raiseInvalidClass);
}

}  // namespace

void flat_line_dilate(const qlArray* image, qlArray* result, int32_t d, int32_t L, int32_t e) {
    lineFilterOfClass<true>(image, result, d, L, e);
}

void flat_line_erode(const qlArray* image, qlArray* result, int32_t d, int32_t L, int32_t e) {
    lineFilterOfClass<false>(image, result, d, L, e);
}

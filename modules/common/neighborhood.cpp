// Offset lists from masks and connectivities, and the in-bounds neighbour walker.
#include "neighborhood.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "element_type.h"
#include "module_error.h"
#include "neighbor_owners.h"

namespace {

// Turns masks and connectivity scalars into lists of offset vectors, and walks those lists over an
// image to find the neighbours that lie inside it. A list is built first and optionally reflected,
// then createWalker copies it and adds what depends on the image: strides, linear offsets and the
// active marks. From there two paths lead to the neighbours: walkerMoveTo followed by repeated
// walkerNextNeighbor calls for single pixels, or walkerLineAt for a whole line at once. Both read
// the walker's offsets and active marks, but only the first changes the walker; the line path
// writes to a separate record.
constexpr const char* DOMAIN_REAL_ID = "Images:neighborhood:domainMustBeRealDoubleArray";
constexpr const char* UNSUPPORTED_ID = "Images:neighborhood:unsupportedDataType";
constexpr const char* INVALID_SCALAR_ID = "Images:neighborhood:invalidScalarDomain";
constexpr const char* INVALID_SCALAR_MSG = "If DOMAIN is a scalar, it must be 0, 1, 4, 6, 8, 18, or 26.";

// A sparse array's data block holds only its stored elements; reading it as a full mask
// would run past its end.
void refuseSparseDomain(const qlArray* domain) {
    if (qlIsSparse(domain)) raiseError("Images:neighborhood:domainMustBeNonsparse", "DOMAIN must not be sparse.");
}

constexpr const char* OUT_OF_MEMORY_ID = "Images:neighborhood:outOfMemory";

// Sizes of masks and images are 32-bit; a product that leaves that range would wrap.
[[noreturn]] void raiseIndexOverflow() {
    raiseError("Images:neighborhood:indexOverflow", "Neighborhood or image size exceeds the 32-bit index range.");
}

int32_t checkedMultiply(int32_t a, int32_t b) {
    int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) raiseIndexOverflow();
    return r;
}

// A zeroed host block of count elements; never null, even for count 0, so that a free
// of any field is always of a real block.
template <typename T>
T* allocate(int32_t count) {
    // A count of 0 still asks for one element, because checkedCalloc lets a null block through
    // when the count is 0.
    const size_t n = count > 0 ? static_cast<size_t>(count) : 1;
    return static_cast<T*>(checkedCalloc(n, sizeof(T), OUT_OF_MEMORY_ID));
}

// The offsets start zeroed and the caller fills them in. The size product is checked here, so
// later loops may multiply numNeighbors by numDims without a check of their own.
Neighborhood* newNeighborhood(int32_t numNeighbors, int32_t numDims) {
    auto* nh = allocate<Neighborhood>(1);
    nh->offsets = allocate<int32_t>(checkedMultiply(numNeighbors, numDims));
    nh->numNeighbors = numNeighbors;
    nh->numDims = numDims;
    return nh;
}

// By this comparison NaN counts as nonzero and -0.0 as zero.
template <typename T>
bool isNonzero(T v) {
    return v != T(0);
}

// Calls fn.template operator()<T>() with the element type of a mask class; any other class
// ends the call.
template <typename Fn>
decltype(auto) forMaskClass(qlClassID classId, Fn&& fn) {
    // The fallback never returns, yet it is declared with the result type of fn's uint8_t case so
    // that it agrees in type with the other cases.
    return withElementType<LogicalElements, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, double, float>(
        classId, fn,
        []() -> decltype(fn.template operator()<uint8_t>()) { raiseError(UNSUPPORTED_ID, "Unsupported data type."); });
}

// The nonzero test of element i of a block, for one element class.
using NonzeroTest = bool (*)(const void* data, int32_t i);

template <typename T>
bool elementIsNonzero(const void* data, int32_t i) {
    return isNonzero(static_cast<const T*>(data)[i]);
}

// The class is resolved once and the result is a plain function pointer, so the loop over mask
// elements does not repeat the class dispatch.
NonzeroTest nonzeroTestFor(qlClassID classId) {
    return forMaskClass(classId, []<typename T>() -> NonzeroTest { return elementIsNonzero<T>; });
}

// Odd sizes have one middle, even sizes two: size 5 gives 2 for both middle rules, while size 4
// gives 2 for CENTER_MIDDLE_HIGH and 1 for CENTER_MIDDLE_LOW. CENTER_FIRST has no case of its own
// and takes the default.
int32_t centerOf(int32_t size, int rule) {
    switch (rule) {
        case CENTER_MIDDLE_HIGH: return size / 2;
        case CENTER_MIDDLE_LOW: return (size - 1) / 2;
        case CENTER_LAST: return size - 1;
        default: return 0;
    }
}

Neighborhood* maskNeighborhood(const qlArray* domain, int centerRule) {
    const NonzeroTest nonzero = nonzeroTestFor(qlGetClassID(domain));
    // Counting first lets the list be allocated at its exact size. The fill loop below applies the
    // same isNonzero test, so it writes exactly this many vectors.
    const int32_t numNeighbors = countNonzeros(domain);
    const int32_t numDims = qlGetNumberOfDimensions(domain);
    const int32_t* dims = qlGetDimensions(domain);
    Neighborhood* nh = newNeighborhood(numNeighbors, numDims);
    // An empty mask has to leave before the strides are formed: with a size of 0 among its
    // dimensions, the unchecked partial products could still overflow.
    if (numNeighbors == 0) return nh;

    // Partial products of a non-empty array's sizes never exceed its element count.
    auto* strides = allocate<int32_t>(numDims);
    strides[0] = 1;
    for (int32_t k = 1; k < numDims; ++k) strides[k] = strides[k - 1] * dims[k - 1];

    const void* data = qlGetData(domain);
    const int32_t n = qlGetNumberOfElements(domain);
    int32_t* out = nh->offsets;
    for (int32_t i = 0; i < n; ++i) {
        if (!nonzero(data, i)) continue;
        int32_t r = i;
        // Peels subscripts off the linear index from the highest dimension down, then subtracts
        // the centre. In a 3x3 mask with strides 1 and 3, element 5 gives 5 / 3 = 1 and remainder
        // 2; with centre 1 in both dimensions the offset is (1, 0).
        for (int32_t k = numDims - 1; k >= 0; --k) {
            out[k] = r / strides[k] - centerOf(dims[k], centerRule);
            r %= strides[k];
        }
        out += numDims;
    }
    qlFree(strides);
    return nh;
}

// A scalar DOMAIN as a whole number, refusing values no int32 can hold.
int32_t truncatedScalar(double v) {
    // The comparison is negated so that NaN, for which every ordered comparison is false, is
    // refused along with infinities and large values.
    if (!(std::fabs(v) < 2147483648.0)) raiseError(INVALID_SCALAR_ID, INVALID_SCALAR_MSG);
    return static_cast<int32_t>(v);  // truncates toward zero
}

int nonzeroCount(const int32_t* v, int32_t numDims) {
    int count = 0;
    for (int32_t k = 0; k < numDims; ++k) count += v[k] != 0;
    return count;
}

// Sign of the scan side without forming it: the sign of the last nonzero component.
int scanSideSign(const int32_t* v, int32_t numDims) {
    // In column-major order the highest dimension that differs decides which pixel comes first, so
    // lower components need no look: (-2, 1) follows the centre and (1, -1) precedes it.
    for (int32_t k = numDims - 1; k >= 0; --k)
        if (v[k] != 0) return v[k] < 0 ? -1 : 1;
    return 0;
}

// strides[0..numDims] of an image; refuses strides that leave the 32-bit range (possible
// only when a later size is 0).
void fillStrides(int32_t* strides, const int32_t* imageSize, int32_t numDims) {
    strides[0] = 1;
    for (int32_t k = 1; k <= numDims; ++k) strides[k] = checkedMultiply(strides[k - 1], imageSize[k - 1]);
}

// A neighbour with some |component| >= the image size there is never inside the image, so
// its linear offset is never used; it is left 0 because its true value may not fit 32 bits.
int32_t linearOffsetOf(const int32_t* v, const NeighborWalker* w) {
    int32_t sum = 0;
    for (int32_t k = 0; k < w->numDims; ++k) {
        // With every component smaller than its size, the sum is bounded by the sum of (size - 1)
        // * stride, which is the pixel count less 1. In a 4x3 image the offset (-1, 1) gives -1 +
        // 4 = 3.
        if (v[k] <= -w->imageSize[k] || v[k] >= w->imageSize[k]) return 0;
        sum += w->strides[k] * v[k];  // |sum| < number of pixels: no overflow
    }
    return sum;
}

bool isDropped(const int32_t* v, int32_t numDims, unsigned flags) {
    // The side is 0 only for the all-zero vector, so each offset falls under exactly one of the
    // three flags.
    const int side = scanSideSign(v, numDims);
    if ((flags & DROP_FOLLOWING) && side > 0) return true;
    if ((flags & DROP_PRECEDING) && side < 0) return true;
    return (flags & DROP_CENTER) && side == 0;
}

}  // namespace

// An empty array passes, since the element loop has nothing to test. NaN is refused both as a
// scalar and as an element, because it equals none of the allowed values.
void validateDomain(const qlArray* domain) {
    if (!qlIsDouble(domain) || qlIsComplex(domain)) raiseError(DOMAIN_REAL_ID, "DOMAIN must be a real double array.");
    refuseSparseDomain(domain);
    const int32_t n = qlGetNumberOfElements(domain);
    const double* v = qlGetPr(domain);
    if (n == 1) {
        static constexpr double allowed[] = {0, 1, 4, 6, 8, 18, 26};
        for (double a : allowed)
            if (v[0] == a) return;
        raiseError(INVALID_SCALAR_ID, INVALID_SCALAR_MSG);
    }
    for (int32_t i = 0; i < n; ++i)
        if (v[i] != 0.0 && v[i] != 1.0)
            raiseError("Images:neighborhood:invalidDomain", "DOMAIN can contain only 0s and 1s.");
}

// Reads one stored value per element, so the array must be full, not sparse;
// neighborhoodFromDomain refuses sparse masks before this is reached.
int32_t countNonzeros(const qlArray* array) {
    const int32_t n = qlGetNumberOfElements(array);
    return forMaskClass(qlGetClassID(array), [&]<typename T>() {
        const auto* p = static_cast<const T*>(qlGetData(array));
        int32_t count = 0;
        for (int32_t i = 0; i < n; ++i)
            if (isNonzero(p[i])) ++count;
        return count;
    });
}

Neighborhood* neighborhoodFromDomain(const qlArray* domain, int centerRule) {
    refuseSparseDomain(domain);  // whoever passed it in, validated or not
    if (qlGetNumberOfElements(domain) == 1) {
        // Scalars 0 and 1 go on as 1x1 masks: 0 gives an empty list, and 1 gives the single
        // all-zero offset under every centre rule. Other values are taken as connectivities, and
        // unsupported ones end the call there.
        const int32_t v = truncatedScalar(qlGetScalar(domain));
        if (v != 0 && v != 1) return connectivityNeighborhood(v);
    }
    return maskNeighborhood(domain, centerRule);
}

// Filters the full 3^n neighbourhood by how many components may be nonzero, which keeps its
// column-major order.
Neighborhood* connectivityNeighborhood(int32_t connectivity) {
    int32_t numDims;
    int maxNonzero;
    switch (connectivity) {
        case 4:
            numDims = 2;
            maxNonzero = 1;
            break;
        case 8:
            numDims = 2;
            maxNonzero = 2;
            break;
        case 6:
            numDims = 3;
            maxNonzero = 1;
            break;
        case 18:
            numDims = 3;
            maxNonzero = 2;
            break;
        case 26:
            numDims = 3;
            maxNonzero = 3;
            break;
        default: raiseError(INVALID_SCALAR_ID, INVALID_SCALAR_MSG);
    }
    Neighborhood* full = fullNeighborhood(numDims);
    // The extra vector is the centre, and the size is exact for each case: connectivity 18 drops
    // the 8 corners of 27 vectors and keeps 19.
    Neighborhood* nh = newNeighborhood(connectivity + 1, numDims);
    int32_t* out = nh->offsets;
    for (int32_t i = 0; i < full->numNeighbors; ++i) {
        const int32_t* v = full->offsets + i * numDims;
        if (nonzeroCount(v, numDims) > maxNonzero) continue;
        std::memcpy(out, v, numDims * sizeof(int32_t));
        out += numDims;
    }
    freeNeighborhood(full);
    return nh;
}

// Reads i as a base-3 number whose lowest digit belongs to dimension 0, which yields column-major
// order. In 2-D, i = 5 has digits 2 and 1, giving (1, 0), and i = 4 gives the centre.
Neighborhood* fullNeighborhood(int32_t numDims) {
    int32_t numNeighbors = 1;
    for (int32_t k = 0; k < numDims; ++k) numNeighbors = checkedMultiply(numNeighbors, 3);
    Neighborhood* nh = newNeighborhood(numNeighbors, numDims);
    for (int32_t i = 0; i < numNeighbors; ++i) {
        int32_t digits = i;
        for (int32_t k = 0; k < numDims; ++k) {
            nh->offsets[i * numDims + k] = digits % 3 - 1;
            digits /= 3;
        }
    }
    return nh;
}

void reflectNeighborhood(Neighborhood* nh) {
    const int32_t n = nh->numNeighbors * nh->numDims;
    for (int32_t i = 0; i < n; ++i) nh->offsets[i] = -nh->offsets[i];
}

void freeNeighborhood(Neighborhood* nh) {
    if (nh == nullptr) return;
    qlFree(nh->offsets);
    qlFree(nh);
}

NeighborWalker* createWalker(const Neighborhood* nh, const int32_t* imageDims, int32_t imageNumDims, unsigned flags) {
    // The larger count wins. A mask with fewer dimensions gets zero components from the zeroed
    // block, and an image with fewer gets sizes of 1, so a nonzero offset in such a dimension
    // always falls outside.
    const int32_t numDims = nh->numDims > imageNumDims ? nh->numDims : imageNumDims;
    const int32_t numNeighbors = nh->numNeighbors;
    auto* w = allocate<NeighborWalker>(1);
    w->numDims = numDims;
    w->numNeighbors = numNeighbors;
    w->offsets = allocate<int32_t>(checkedMultiply(numNeighbors, numDims));
    w->linearOffsets = allocate<int32_t>(numNeighbors);
    w->imageSize = allocate<int32_t>(numDims);
    w->strides = allocate<int32_t>(numDims + 1);
    w->position = allocate<int32_t>(numDims);
    w->active = allocate<uint8_t>(numNeighbors);

    for (int32_t i = 0; i < numNeighbors; ++i)
        std::memcpy(w->offsets + i * numDims, nh->offsets + i * nh->numDims, nh->numDims * sizeof(int32_t));
    for (int32_t k = 0; k < numDims; ++k) w->imageSize[k] = k < imageNumDims ? imageDims[k] : 1;
    // Sizes and strides must be in place before the next loop, since linearOffsetOf reads both.
    fillStrides(w->strides, w->imageSize, numDims);

    for (int32_t i = 0; i < numNeighbors; ++i) {
        const int32_t* v = w->offsets + i * numDims;
        w->linearOffsets[i] = linearOffsetOf(v, w);
        // A dropped neighbour is switched off, not removed, so the numbers reported through
        // `which` still match the original list.
        w->active[i] = isDropped(v, numDims, flags) ? 0 : 1;
    }
    // No pixel is current yet; walkerMoveTo must set one before neighbours are asked for.
    w->pixel = -1;
    w->cursor = 0;
    return w;
}

// p must be a linear index inside the image, as it is not checked here. In a 4x3 image p = 6 gives
// the subscripts (2, 1).
void walkerMoveTo(NeighborWalker* w, int32_t p) {
    w->pixel = p;
    int32_t r = p;
    for (int32_t k = w->numDims - 1; k >= 0; --k) {
        w->position[k] = r / w->strides[k];
        r %= w->strides[k];
    }
    w->cursor = 0;
}

bool walkerNextNeighbor(NeighborWalker* w, int32_t* index, int32_t* which) {
    for (int32_t i = w->cursor; i < w->numNeighbors; ++i) {
        if (!w->active[i]) continue;
        const int32_t* v = w->offsets + i * w->numDims;
        bool inside = true;
        // Each subscript is tested because the linear index alone cannot show a wrap: in a 4x3
        // image, stepping (1, 0) from pixel 3 gives index 4, a valid pixel but in the next column.
        for (int32_t k = 0; k < w->numDims && inside; ++k) {
            const int32_t q = w->position[k] + v[k];
            inside = q >= 0 && q < w->imageSize[k];
        }
        if (!inside) continue;
        *index = w->pixel + w->linearOffsets[i];
        if (which != nullptr) *which = i;
        w->cursor = i + 1;
        return true;
    }
    // Leaves the cursor at the end, so further calls keep returning false until walkerMoveTo
    // restarts the list.
    w->pixel = -1;
    w->cursor = w->numNeighbors;
    return false;
}

void freeWalker(NeighborWalker* w) {
    if (w == nullptr) return;
    qlFree(w->offsets);
    qlFree(w->linearOffsets);
    qlFree(w->imageSize);
    qlFree(w->strides);
    qlFree(w->position);
    qlFree(w->active);
    qlFree(w);
}

NeighborLine* createNeighborLine(const NeighborWalker* w) {
    auto* line = allocate<NeighborLine>(1);
    line->linearOffsets = allocate<int32_t>(w->numNeighbors);
    line->rowOffsets = allocate<int32_t>(w->numNeighbors);
    line->which = allocate<int32_t>(w->numNeighbors);
    return line;
}

int32_t walkerLineCount(const NeighborWalker* w) {
    const int32_t length = w->numDims > 0 ? w->imageSize[0] : 1;
    // The last stride is the pixel count, so a 4x3x2 image has 24 / 4 = 6 lines. The length test
    // avoids a division by zero.
    return length > 0 ? w->strides[w->numDims] / length : 0;
}

void walkerLineAt(const NeighborWalker* w, int32_t index, NeighborLine* line) {
    const int32_t length = w->numDims > 0 ? w->imageSize[0] : 1;
    line->first = index * length;
    line->length = length;
    line->count = 0;
    // The interior starts as the whole line and each listed neighbour can only shrink it. With
    // length 5 and first components -1 and 2 it becomes [1, 3): x = 1 reaches 0 and 3, x = 2
    // reaches 1 and 4.
    int32_t begin = 0;
    int32_t end = length;
    for (int32_t i = 0; i < w->numNeighbors; ++i) {
        if (!w->active[i]) continue;
        const int32_t* v = w->offsets + i * w->numDims;
        bool inside = true;
        int32_t r = index;  // the line's subscripts above the first, lowest first
        for (int32_t k = 1; k < w->numDims && inside; ++k) {
            const int32_t q = r % w->imageSize[k] + v[k];
            r /= w->imageSize[k];
            inside = q >= 0 && q < w->imageSize[k];
        }
        if (!inside) continue;
        const int32_t row = w->numDims > 0 ? v[0] : 0;
        line->linearOffsets[line->count] = w->linearOffsets[i];
        line->rowOffsets[line->count] = row;
        line->which[line->count] = i;
        ++line->count;
        // x + row inside 0 .. length - 1 for every x of [begin, end); rows beyond the image
        // leave the range empty, and their linear offsets are never used.
        if (-int64_t{row} > begin) begin = row <= -length ? length : -row;
        // The 64-bit subtraction keeps extreme components from overflowing. The range may end up
        // with begin at or past end, which forEachNeighborLineIn clamps to an empty run.
        if (int64_t{length} - row < end) end = row >= length ? 0 : length - row;
    }
    line->interiorBegin = begin;
    line->interiorEnd = end;
}

void freeNeighborLine(NeighborLine* line) {
    if (line == nullptr) return;
    qlFree(line->linearOffsets);
    qlFree(line->rowOffsets);
    qlFree(line->which);
    qlFree(line);
}

int32_t offsetScanSide(const int32_t* offset, int32_t numDims) {
    int64_t largest = 0;
    for (int32_t k = 0; k < numDims; ++k) {
        const int64_t a = offset[k] < 0 ? -int64_t(offset[k]) : int64_t(offset[k]);
        if (a > largest) largest = a;
    }
    // Components serve as digits in a base wide enough that all lower digits together cannot
    // outweigh the next one. For (-2, 1) the base is 5 and the side is -2 + 5 = 3; for (1, -1) it
    // is 3 and the side is 1 - 3 = -2.
    const int64_t base = 2 * largest + 1;
    int64_t side = 0;
    int64_t power = 1;
    for (int32_t k = 0; k < numDims; ++k) {
        int64_t term;
        if (__builtin_mul_overflow(int64_t(offset[k]), power, &term) || __builtin_add_overflow(side, term, &side))
            raiseIndexOverflow();
        // The power grows only while a nonzero component is still to come, so trailing zeros
        // cannot cause an overflow error.
        if (k + 1 < numDims && scanSideSign(offset + k + 1, numDims - k - 1) != 0 &&
            __builtin_mul_overflow(power, base, &power))
            raiseIndexOverflow();
    }
    // The sum may fit 64 bits but not the result: (0, 40000) has base 80001 and gives 3200040000,
    // which ends the call.
    if (side < std::numeric_limits<int32_t>::min() || side > std::numeric_limits<int32_t>::max()) raiseIndexOverflow();
    return static_cast<int32_t>(side);
}

WalkerPtr walkerForImage(const qlArray* domain, const qlArray* image, bool reflect) {
    NeighborhoodPtr nh(neighborhoodFromDomain(domain, CENTER_MIDDLE_LOW));
    // Reflection has to come before createWalker, which derives the linear offsets from these
    // vectors. The walker holds copies, so the list may be released on return; flags of 0 keep
    // every neighbour active, the centre included.
    if (reflect) reflectNeighborhood(nh.get());
    return WalkerPtr(createWalker(nh.get(), qlGetDimensions(image), qlGetNumberOfDimensions(image), 0));
}

// The fast route for two transform dimensions with one, two or four taps in each: four
// locations at a time through AVX2 registers, padding included; the rare block with a tap
// beyond one reflection of A, and the last few locations, through the general per-location
// routine. The weights of a location are worked out once for all its slices.
#include "axis_warp_impl.h"
#include "cpu_dispatch.h"
#include "lanes.h"
#include "parallel_for.h"

namespace axiswarp {

template <typename T>
bool AxisWarp::resampleFast(T* outReal, T* outImag) {
    if (!cpuHasAvx2()) return false;
    if (outImag != nullptr || layoutA.numTransform != 2 || layoutB.numTransform < 1) return false;
    for (int32_t k = 0; k < layoutB.numTransform; ++k)
        if (layoutB.transformDims[k] != k) return false;  // so location p is element p of B and of M
    const int32_t taps = stencil.numTaps[0];
    if (stencil.numTaps[1] != taps) return false;
    // Sizes from the tap count (so the taps of a lane moved to index 0 stay inside) up to where
    // twice the size still fits the lanes' 32-bit indices.
    for (int32_t size : stencil.sizes)
        if (size < taps || size > (1 << 29)) return false;
    const bool nearest = !stencil.kernels[0] && !stencil.kernels[1];
    const bool kernels = stencil.kernels[0] && stencil.kernels[1];
    const Arrays<T> arrays = arraysOf(outReal, outImag);
    if (nearest) resampleTwoDims<T, 1>(arrays);
    else if (kernels && taps == 2) resampleTwoDims<T, 2>(arrays);
    else if (kernels && taps == 4) resampleTwoDims<T, 4>(arrays);
    else return false;
    return true;
}

namespace {

// How many locations ahead the source lines are asked for. Along a map that turns the picture,
// each output column reaches a new source column a few elements at a time, a pattern no
// hardware prefetcher foresees; without the hint most of the time goes waiting for those lines.
constexpr int32_t PREFETCH_AHEAD = 32;

// A hint to fetch the line at `at`. In assembly, because the vectoriser drops the prefetch
// built-in from the loops it vectorises, which took it out of every loop over the slices.
inline void prefetchLine(const void* at) { asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(at))); }

// Asks for the line holding the last column tap of the 0-based point (x0, x1), in every slice; a NaN or
// outside point asks for nothing.
template <typename T, int TAPS>
[[gnu::target("avx2")]] inline void prefetchSource(const T* source, const int32_t* sliceStartA, size_t slices,
                                                   double x0, double x1, int32_t n0, int32_t n1, int32_t stride0,
                                                   int32_t stride1) {
    if (!(x0 >= 0 && x0 < n0 && x1 >= 0 && x1 < n1 - TAPS / 2)) return;
    const int32_t at = static_cast<int32_t>(x0) * stride0 + (static_cast<int32_t>(x1) + TAPS / 2) * stride1;
    for (size_t o = 0; o < slices; ++o) prefetchLine(source + sliceStartA[o] + at);
}

// The separable sum of four lanes whose taps all lie in A, from the first taps' offsets `base`:
// the second dimension's sums first, then the first's, each from 0 in increasing tap order.
template <typename T, int TAPS>
[[gnu::target("avx2")]] inline __m256d interiorSum(const T* a, __m128i base, bool contiguous, const int32_t* tapOffset,
                                                   const lanes::Taps<TAPS>& t0, const lanes::Taps<TAPS>& t1) {
    __m256d partial[TAPS];
    for (int32_t k0 = 0; k0 < TAPS; ++k0) partial[k0] = _mm256_setzero_pd();
    if constexpr (std::is_same_v<T, uint8_t> && TAPS == 2) {
        if (contiguous) {
            alignas(16) int32_t at[lanes::LANES];
            _mm_store_si128(reinterpret_cast<__m128i*>(at), base);
            __m256d rows[2][2];
            lanes::gatherBytePairRows(a, at, tapOffset[TAPS], rows);
            for (int32_t k1 = 0; k1 < TAPS; ++k1)
                for (int32_t k0 = 0; k0 < TAPS; ++k0)
                    partial[k0] = _mm256_add_pd(partial[k0], _mm256_mul_pd(t1.weight[k1], rows[k1][k0]));
            return _mm256_add_pd(_mm256_add_pd(_mm256_setzero_pd(), _mm256_mul_pd(t0.weight[0], partial[0])),
                                 _mm256_mul_pd(t0.weight[1], partial[1]));
        }
    }
    for (int32_t k1 = 0; k1 < TAPS; ++k1) {
        __m256d row[TAPS];
        if (contiguous) {
            lanes::gatherRow<T, TAPS>(a, _mm_add_epi32(base, _mm_set1_epi32(tapOffset[TAPS * k1])), row);
        } else {
            for (int32_t k0 = 0; k0 < TAPS; ++k0)
                row[k0] = lanes::gather(a, _mm_add_epi32(base, _mm_set1_epi32(tapOffset[k0 + TAPS * k1])));
        }
        for (int32_t k0 = 0; k0 < TAPS; ++k0)
            partial[k0] = _mm256_add_pd(partial[k0], _mm256_mul_pd(t1.weight[k1], row[k0]));
    }
    __m256d result = _mm256_setzero_pd();
    for (int32_t k0 = 0; k0 < TAPS; ++k0) result = _mm256_add_pd(result, _mm256_mul_pd(t0.weight[k0], partial[k0]));
    return result;
}

// What the loop over blocks of four locations reads, gathered so it reaches the loop as a copy
// of its own: stores of byte results may alias anything reached by pointer.
template <typename T, int TAPS>
struct BlockRoute {
    const double* m;
    int32_t count;
    const T* source;
    T* out;
    size_t slices;
    const int32_t* sliceStartA;
    const int32_t* sliceStartB;
    const double* sliceFillValue;
    int32_t n0, n1, strideA0, strideA1;
    int32_t tapOffset[TAPS * TAPS];  // neighbour k0 + TAPS k1 from the first, the first dimension fastest
    bool contiguous, bounded, triangle0, triangle1;
    PadMethod padMethod;
    double lower0, upper0, lower1, upper1;
    lanes::KernelLanes kernel0, kernel1;
};

// The blocks [firstBlock, lastBlock) by the vector route; a block it cannot take goes to
// byGeneralRoute(its first location).
template <typename T, int TAPS, typename GeneralRoute>
[[gnu::target("avx2")]] void runBlocks(const BlockRoute<T, TAPS> route, int64_t firstBlock, int64_t lastBlock,
                                       const GeneralRoute& byGeneralRoute) {
    const auto [m, count, source, out, slices, sliceStartA, sliceStartB, sliceFillValue, n0, n1, strideA0, strideA1,
                tapOffset, contiguous, bounded, triangle0, triangle1, padMethod, lower0, upper0, lower1, upper1,
                kernel0, kernel1] = route;
    const __m256d one = _mm256_set1_pd(1);
    const __m128i stride0 = _mm_set1_epi32(strideA0), stride1 = _mm_set1_epi32(strideA1);
    for (auto p = static_cast<int32_t>(firstBlock * lanes::LANES); p < lastBlock * lanes::LANES; p += lanes::LANES) {
        if (p + PREFETCH_AHEAD < count)
            prefetchSource<T, TAPS>(source, sliceStartA, slices, m[p + PREFETCH_AHEAD] - 1,
                                    m[count + p + PREFETCH_AHEAD] - 1, n0, n1, strideA0, strideA1);
        const __m256d x0 = _mm256_sub_pd(_mm256_loadu_pd(m + p), one);
        const __m256d x1 = _mm256_sub_pd(_mm256_loadu_pd(m + count + p), one);
        lanes::Taps<TAPS> t0, t1;
        if constexpr (TAPS == 1) {
            lanes::nearestTap(x0, t0);
            lanes::nearestTap(x1, t1);
        } else if constexpr (TAPS == 2) {
            if (triangle0) lanes::triangleTaps(x0, t0);
            else lanes::kernelTaps(kernel0, x0, t0);
            if (triangle1) lanes::triangleTaps(x1, t1);
            else lanes::kernelTaps(kernel1, x1, t1);
        } else {
            lanes::kernelTaps(kernel0, x0, t0);
            lanes::kernelTaps(kernel1, x1, t1);
        }
        // inRange, lane by lane; a NaN coordinate is outside either way.
        const __m256d inside = bounded
                                   ? _mm256_and_pd(lanes::inBand(x0, lower0, upper0), lanes::inBand(x1, lower1, upper1))
                                   : _mm256_and_pd(lanes::placeable(x0, MAX_PLACEABLE_COORDINATE),
                                                   lanes::placeable(x1, MAX_PLACEABLE_COORDINATE));
        // The common block: every lane inside with all its taps in A, so no padding and no fill.
        const __m256d inArray = _mm256_and_pd(lanes::withinArray(t0, n0), lanes::withinArray(t1, n1));
        if (_mm256_movemask_pd(_mm256_and_pd(inside, inArray)) == 0xF) {
            const __m128i base = _mm_add_epi32(_mm_mullo_epi32(_mm256_cvtpd_epi32(t0.first), stride0),
                                               _mm_mullo_epi32(_mm256_cvtpd_epi32(t1.first), stride1));
            for (size_t o = 0; o < slices; ++o)
                storeConverted4(out + sliceStartB[o] + p,
                                interiorSum<T, TAPS>(source + sliceStartA[o], base, contiguous, tapOffset, t0, t1));
            continue;
        }
        // The block wholly outside (under "fill" the picture's surround): the fill values alone.
        if (_mm256_movemask_pd(inside) == 0) {
            for (size_t o = 0; o < slices; ++o)
                storeConverted4(out + sliceStartB[o] + p, _mm256_set1_pd(sliceFillValue[o]));
            continue;
        }
        const __m256d reach = _mm256_and_pd(lanes::withinReach(t0, n0), lanes::withinReach(t1, n1));
        if (_mm256_movemask_pd(_mm256_andnot_pd(reach, inside)) != 0) {  // taps wrapped more than once
            byGeneralRoute(p);
            continue;
        }
        // Outside lanes take the fill value; their taps move to index 0, so every read stays in A.
        const __m128i first0 = _mm256_cvtpd_epi32(_mm256_and_pd(t0.first, inside));
        const __m128i first1 = _mm256_cvtpd_epi32(_mm256_and_pd(t1.first, inside));
        __m128i index0[TAPS], index1[TAPS], fill0[TAPS], fill1[TAPS];
        for (int32_t k = 0; k < TAPS; ++k) {
            fill0[k] = fill1[k] = _mm_setzero_si128();
            index0[k] = _mm_mullo_epi32(
                lanes::padLanes(_mm_add_epi32(first0, _mm_set1_epi32(k)), n0, padMethod, fill0[k]), stride0);
            index1[k] = _mm_mullo_epi32(
                lanes::padLanes(_mm_add_epi32(first1, _mm_set1_epi32(k)), n1, padMethod, fill1[k]), stride1);
        }
        __m128i offset[TAPS * TAPS];  // neighbour k0 + TAPS k1, the first dimension fastest
        __m256d useFill[TAPS * TAPS];
        for (int32_t k1 = 0; k1 < TAPS; ++k1)
            for (int32_t k0 = 0; k0 < TAPS; ++k0) {
                offset[k0 + TAPS * k1] = _mm_add_epi32(index0[k0], index1[k1]);
                useFill[k0 + TAPS * k1] =
                    _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_or_si128(fill0[k0], fill1[k1])));
            }

        // Rows whole in A along a contiguous first dimension come in by rows.
        const bool byRows = contiguous && _mm256_movemask_pd(_mm256_andnot_pd(lanes::withinArray(t0, n0), inside)) == 0;
        if (byRows) {
            for (size_t o = 0; o < slices; ++o) {
                const T* a = source + sliceStartA[o];
                const __m256d fill = _mm256_set1_pd(sliceFillValue[o]);
                __m256d partial[TAPS];
                for (int32_t k0 = 0; k0 < TAPS; ++k0) partial[k0] = _mm256_setzero_pd();
                for (int32_t k1 = 0; k1 < TAPS; ++k1) {
                    __m256d row[TAPS];
                    lanes::gatherRow<T, TAPS>(a, offset[TAPS * k1], row);
                    for (int32_t k0 = 0; k0 < TAPS; ++k0) {
                        const __m256d v = _mm256_blendv_pd(row[k0], fill, useFill[k0 + TAPS * k1]);
                        partial[k0] = _mm256_add_pd(partial[k0], _mm256_mul_pd(t1.weight[k1], v));
                    }
                }
                __m256d result = _mm256_setzero_pd();
                for (int32_t k0 = 0; k0 < TAPS; ++k0)
                    result = _mm256_add_pd(result, _mm256_mul_pd(t0.weight[k0], partial[k0]));
                storeConverted4(out + sliceStartB[o] + p, _mm256_blendv_pd(fill, result, inside));
            }
            continue;
        }
        for (size_t o = 0; o < slices; ++o) {
            const T* a = source + sliceStartA[o];
            const __m256d fill = _mm256_set1_pd(sliceFillValue[o]);
            // The second dimension's sums first, then the first's: the general reduction's order.
            __m256d result = _mm256_setzero_pd();
            for (int32_t k0 = 0; k0 < TAPS; ++k0) {
                __m256d partial = _mm256_setzero_pd();
                for (int32_t k1 = 0; k1 < TAPS; ++k1) {
                    const int32_t n = k0 + TAPS * k1;
                    const __m256d v = _mm256_blendv_pd(lanes::gather(a, offset[n]), fill, useFill[n]);
                    partial = _mm256_add_pd(partial, _mm256_mul_pd(t1.weight[k1], v));
                }
                result = _mm256_add_pd(result, _mm256_mul_pd(t0.weight[k0], partial));
            }
            storeConverted4(out + sliceStartB[o] + p, _mm256_blendv_pd(fill, result, inside));
        }
    }
}

}  // namespace

template <typename T, int TAPS>
[[gnu::target("avx2")]] void AxisWarp::resampleTwoDims(const Arrays<T>& arrays) {
    const int32_t count = layoutB.transformCount;
    const Stencil& s = stencil;

    // Where each slice starts in A and in B, and its fill value.
    const auto slices = static_cast<size_t>(otherCounter.total);
    HostVector<int32_t> sliceA(slices), sliceB(slices);
    HostVector<double> sliceFill(slices);
    const int32_t sharedOther = std::min(layoutA.numOther, layoutB.numOther);
    for (reset(otherCounter); otherCounter.position < otherCounter.total; advance(otherCounter)) {
        const auto o = static_cast<size_t>(otherCounter.position);
        int32_t f = 0;
        for (int32_t k = 0; k < sharedOther; ++k) sliceA[o] += otherCounter.digits[k] * layoutA.otherStrides[k];
        for (int32_t k = 0; k < layoutB.numOther; ++k) {
            sliceB[o] += otherCounter.digits[k] * layoutB.otherStrides[k];
            f += otherCounter.digits[k] * fillStrides[k];
        }
        sliceFill[o] = arrays.fillEmpty ? 0 : arrays.fReal[f];
    }
    BlockRoute<T, TAPS> route{};
    route.m = arrays.m;
    route.count = count;
    route.source = arrays.aReal;
    route.out = arrays.outReal;
    route.slices = slices;
    route.sliceStartA = sliceA.data();
    route.sliceStartB = sliceB.data();
    route.sliceFillValue = sliceFill.data();
    route.n0 = s.sizes[0];
    route.n1 = s.sizes[1];
    route.strideA0 = layoutA.transformStrides[0];
    route.strideA1 = layoutA.transformStrides[1];
    for (int32_t k1 = 0; k1 < TAPS; ++k1)
        for (int32_t k0 = 0; k0 < TAPS; ++k0)
            route.tapOffset[k0 + TAPS * k1] = k0 * route.strideA0 + k1 * route.strideA1;
    route.contiguous = route.strideA0 == 1 && TAPS > 1;
    route.padMethod = s.padMethod;
    route.bounded = s.padMethod == PAD_FILL || s.padMethod == PAD_BOUND;
    route.lower0 = s.lower[0];
    route.upper0 = s.upper[0];
    route.lower1 = s.lower[1];
    route.upper1 = s.upper[1];
    route.triangle0 = TAPS == 2 && lanes::isTriangle(*s.kernels[0]);
    route.triangle1 = TAPS == 2 && lanes::isTriangle(*s.kernels[1]);
    if constexpr (TAPS > 1) {
        route.kernel0 = lanes::kernelLanes(*s.kernels[0]);
        route.kernel1 = lanes::kernelLanes(*s.kernels[1]);
    }

    const int32_t blocks = count / lanes::LANES;
    const auto generalBlock = [&](int32_t p) {
        for (int32_t q = p; q < p + lanes::LANES; ++q) resampleLocation(arrays, q, q);
    };
    const int64_t grain = (int64_t{1} << 14) / static_cast<int64_t>(slices * TAPS * TAPS + 1) + 1;
    if (parallel::threadsFor(blocks, grain) <= 1) {
        // One thread: the general route's blocks in their turn, with nothing to mark.
        runBlocks(route, 0, blocks, generalBlock);
    } else {
        // Blocks go to the threads in runs. A block the vector route cannot take is only marked,
        // and the calling thread takes the marked ones afterwards by the general route, whose
        // work state the resampler holds once.
        HostVector<uint8_t> byGeneralRoute(static_cast<size_t>(blocks));
        uint8_t* const marks = byGeneralRoute.data();
        parallel::parallelFor(blocks, grain, [&](int64_t firstBlock, int64_t lastBlock) {
            runBlocks(route, firstBlock, lastBlock, [marks](int32_t p) { marks[p / lanes::LANES] = 1; });
        });
        for (int32_t b = 0; b < blocks; ++b)
            if (marks[b] != 0) generalBlock(b * lanes::LANES);
    }
    for (int32_t p = blocks * lanes::LANES; p < count; ++p) resampleLocation(arrays, p, p);
}

// Both routines for each element type of the class switch; the tests call them directly.
template void AxisWarp::resampleGeneral(double*, double*);
template bool AxisWarp::resampleFast(double*, double*);
template void AxisWarp::resampleGeneral(float*, float*);
template bool AxisWarp::resampleFast(float*, float*);
template void AxisWarp::resampleGeneral(int8_t*, int8_t*);
template bool AxisWarp::resampleFast(int8_t*, int8_t*);
template void AxisWarp::resampleGeneral(uint8_t*, uint8_t*);
template bool AxisWarp::resampleFast(uint8_t*, uint8_t*);
template void AxisWarp::resampleGeneral(int16_t*, int16_t*);
template bool AxisWarp::resampleFast(int16_t*, int16_t*);
template void AxisWarp::resampleGeneral(uint16_t*, uint16_t*);
template bool AxisWarp::resampleFast(uint16_t*, uint16_t*);
template void AxisWarp::resampleGeneral(int32_t*, int32_t*);
template bool AxisWarp::resampleFast(int32_t*, int32_t*);
template void AxisWarp::resampleGeneral(uint32_t*, uint32_t*);
template bool AxisWarp::resampleFast(uint32_t*, uint32_t*);

}  // namespace axiswarp

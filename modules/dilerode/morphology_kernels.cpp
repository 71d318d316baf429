// A kernel file: compiled once for the baseline and once with AVX2 (kernel_build.h). Every
// kernel of the table is one of the plain loops of run_kernels.h, gray_flat_box3.h and
// gray_flat_line_strips.h at this build's vector width; only the nonflat store has a form of
// its own for AVX2, where four values are limited and rounded in one register.
#include "morphology_kernels.h"

#include <immintrin.h>

#include <limits>
#include <type_traits>

#include "dilate_erode_gray_nonflat.h"
#include "gray_flat_box3.h"
#include "gray_flat_line_strips.h"
#include "kernel_build.h"
#include "run_kernels.h"

namespace {

template <typename T, bool Dilate, bool Binary>
void flatRun(const T* in, T* out, int32_t n, const int32_t* offsets, int32_t count, T identity) {
    flatRunAnyCount<T, Dilate, Binary, KERNEL_VECTOR_BYTES>(in, out, n, offsets, count, identity);
}

template <typename T, bool Dilate, bool Binary>
void box3(const T* in, T* out, int64_t n0, int64_t n1, int64_t first, int64_t last) {
    box3Body<T, Dilate, Binary, KERNEL_VECTOR_BYTES>(in, out, n0, n1, first, last);
}

// store_nonflat over a block; with AVX2, four values at a time for the classes whose values
// int32 holds: limit (max and min keep the value itself where it equals a limit), add a half,
// round down.
template <typename T>
void storeNonflatBlock(const double* running, T* out, int32_t m) {
    int32_t l = 0;
    if constexpr (KERNEL_BUILD == InstructionSet::AVX2 && std::is_integral_v<T> && sizeof(T) <= 4 &&
                  !std::is_same_v<T, uint32_t>) {
        const __m256d lowest = _mm256_set1_pd(static_cast<double>(std::numeric_limits<T>::lowest()));
        const __m256d highest = _mm256_set1_pd(static_cast<double>(std::numeric_limits<T>::max()));
        const __m256d half = _mm256_set1_pd(0.5);
        alignas(16) int32_t whole[4];
        for (; l + 4 <= m; l += 4) {
            __m256d v = _mm256_max_pd(_mm256_loadu_pd(running + l), lowest);
            v = _mm256_min_pd(v, highest);
            const __m128i rounded = _mm256_cvttpd_epi32(_mm256_floor_pd(_mm256_add_pd(v, half)));
            _mm_store_si128(reinterpret_cast<__m128i*>(whole), rounded);
            for (int k = 0; k < 4; ++k) out[l + k] = static_cast<T>(whole[k]);
        }
    }
    for (; l < m; ++l) out[l] = store_nonflat<T>(running[l]);
}

template <typename T, bool Dilate>
void nonflatRun(const T* in, T* out, int32_t n, const int32_t* offsets, const double* heights, int32_t count,
                double start) {
    nonflatRunBody<T, Dilate>(in, out, n, offsets, heights, count, start, storeNonflatBlock<T>);
}

// The line path's windowed maximum (dilation) and minimum (erosion), many lines side by side.
template <typename T>
void line_max_filter(const T* source, int64_t sourceStride, T* destination, int64_t destinationStride,
                     const StripGeometry& g, const T* padRow, T* forward, T* backward) {
    gray_flat_line_strips::stripFilterBody<T, true>(source, sourceStride, destination, destinationStride, g, padRow,
                                                    forward, backward);
}

template <typename T>
void line_min_filter(const T* source, int64_t sourceStride, T* destination, int64_t destinationStride,
                     const StripGeometry& g, const T* padRow, T* forward, T* backward) {
    gray_flat_line_strips::stripFilterBody<T, false>(source, sourceStride, destination, destinationStride, g, padRow,
                                                     forward, backward);
}

}  // namespace

template <InstructionSet Set, typename T>
const MorphologyKernelTable<T> MorphologyKernels<Set, T>::table = {
    {{flatRun<T, false, false>, flatRun<T, false, true>}, {flatRun<T, true, false>, flatRun<T, true, true>}},
    {{box3<T, false, false>, box3<T, false, true>}, {box3<T, true, false>, box3<T, true, true>}},
    {nonflatRun<T, false>, nonflatRun<T, true>},
    {line_min_filter<T>, line_max_filter<T>},
};

// Every class the methods take (logical elements are bytes).
template struct MorphologyKernels<KERNEL_BUILD, double>;
template struct MorphologyKernels<KERNEL_BUILD, float>;
template struct MorphologyKernels<KERNEL_BUILD, int8_t>;
template struct MorphologyKernels<KERNEL_BUILD, uint8_t>;
template struct MorphologyKernels<KERNEL_BUILD, int16_t>;
template struct MorphologyKernels<KERNEL_BUILD, uint16_t>;
template struct MorphologyKernels<KERNEL_BUILD, int32_t>;
template struct MorphologyKernels<KERNEL_BUILD, uint32_t>;
template struct MorphologyKernels<KERNEL_BUILD, int64_t>;
template struct MorphologyKernels<KERNEL_BUILD, uint64_t>;

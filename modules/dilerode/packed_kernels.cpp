// A kernel file: compiled once for the baseline and once with AVX2 (kernel_build.h). The
// AVX2 build of packing and unpacking takes 32 bytes in one register; the gather is one plain
// loop over vectors of the build's width.
#include "packed_kernels.h"

#include <immintrin.h>

#include <cstring>

#include "kernel_build.h"
#include "run_kernels.h"

namespace {

// Bit b of the result is set where byte b of the 16 is nonzero.
[[gnu::always_inline]] inline uint32_t nonzeroBits16(const qlLogical* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) & 0xFFFFu;
}

uint32_t tailBits(const qlLogical* p, int32_t count) {
    uint32_t word = 0;
    for (int32_t b = 0; b < count; ++b) word |= uint32_t{p[b] != 0} << b;
    return word;
}

}  // namespace

template <InstructionSet Set>
void PackedKernels<Set>::packColumn(const qlLogical* column, int32_t rows, uint32_t* words) {
    int32_t r = 0;
    if constexpr (Set == InstructionSet::AVX2) {
        for (; r + 32 <= rows; r += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + r));
            *words++ = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
        }
    } else {
        for (; r + 32 <= rows; r += 32) *words++ = nonzeroBits16(column + r) | nonzeroBits16(column + r + 16) << 16;
    }
    if (r < rows) *words = tailBits(column + r, rows - r);
}

namespace {

// The eight bytes (0 or 1, lowest bit first) of every byte value.
struct ByteSpread {
    uint64_t bytes[256];
    constexpr ByteSpread() : bytes() {
        for (int v = 0; v < 256; ++v)
            for (int b = 0; b < 8; ++b)
                if (v >> b & 1) bytes[v] |= uint64_t{1} << (8 * b);
    }
};

constexpr ByteSpread SPREAD{};

}  // namespace

template <InstructionSet Set>
void PackedKernels<Set>::unpackColumn(const uint32_t* words, int32_t rows, qlLogical* column) {
    int32_t r = 0;
    if constexpr (Set == InstructionSet::AVX2) {
        // Byte i of 32 takes byte i / 8 of the word and keeps bit i % 8 of it.
        const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                                                3, 3, 3, 3, 3, 3, 3, 3);
        const __m256i bit = _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201ull));
        const __m256i one = _mm256_set1_epi8(1);
        for (; r + 32 <= rows; r += 32) {
            const __m256i word = _mm256_set1_epi32(static_cast<int32_t>(*words++));
            const __m256i bytes = _mm256_shuffle_epi8(word, spread);
            const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + r), _mm256_and_si256(set, one));
        }
    } else {
        for (; r + 32 <= rows; r += 32) {
            const uint32_t word = *words++;
            for (int q = 0; q < 4; ++q) std::memcpy(column + r + 8 * q, &SPREAD.bytes[word >> (8 * q) & 0xFF], 8);
        }
    }
    for (int32_t b = 0; r + b < rows; ++b) column[r + b] = *words >> b & 1;
}

namespace {

// One target column: word w is the OR over the moves k of sources[k][w] << s_k and the top
// bits of sources[k][w - 1], (x >> (31 - s)) >> 1 being x >> (32 - s) without a shift by 32.
template <int Bytes>
[[gnu::always_inline]] inline void gatherColumnBody(const uint32_t* const* sources, const int32_t* shifts,
                                                    int32_t count, uint32_t* target, int32_t W) {
    using V = typename VectorOf<uint32_t, Bytes>::type;
    constexpr int32_t LANES = Bytes / sizeof(uint32_t);
    int32_t w = 0;
    for (; w + LANES <= W; w += LANES) {
        V word{};
        for (int32_t k = 0; k < count; ++k) {
            V here, below;
            std::memcpy(&here, sources[k] + w, sizeof here);
            std::memcpy(&below, sources[k] + w - 1, sizeof below);
            word |= here << shifts[k] | (below >> (31 - shifts[k])) >> 1;
        }
        std::memcpy(target + w, &word, sizeof word);
    }
    for (; w < W; ++w) {
        uint32_t word = 0;
        for (int32_t k = 0; k < count; ++k)
            word |= sources[k][w] << shifts[k] | (sources[k][w - 1] >> (31 - shifts[k])) >> 1;
        target[w] = word;
    }
}

}  // namespace

template <InstructionSet Set>
void PackedKernels<Set>::gatherColumn(const uint32_t* const* sources, const int32_t* shifts, int32_t count,
                                      uint32_t* target, int32_t W) {
    gatherColumnBody<KERNEL_VECTOR_BYTES>(sources, shifts, count, target, W);
}

template struct PackedKernels<KERNEL_BUILD>;

/*
 * Converts a column of one-byte logicals to one bit per row and back, row 0 in the lowest bit of
 * the first word. Whole words of 32 rows go through a fast loop and a partial last word is
 * finished bit by bit, so no byte past the rows is touched. The baseline and AVX2 builds give the
 * same results.
 */
#include "logical_packing.h"

#include <immintrin.h>

#include <cstring>

#include "cpu_dispatch.h"

namespace {

// Bit b of the result is set where byte b of the 16 is nonzero.
[[gnu::always_inline]] inline uint32_t nonzeroBits16(const qlLogical* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // The compare marks the zero bytes, so the mask is inverted; without the AND, the ones set
    // above bit 15 would swamp the upper half when two results are joined.
    return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) & 0xFFFFu;
}

uint32_t tailBits(const qlLogical* p, int32_t count) {
    uint32_t word = 0;
    for (int32_t b = 0; b < count; ++b) word |= uint32_t{p[b] != 0} << b;
    return word;
}

}  // namespace

void packColumnBaseline(const qlLogical* column, int32_t rows, uint32_t* words) {
    int32_t r = 0;
    for (; r + 32 <= rows; r += 32) *words++ = nonzeroBits16(column + r) | nonzeroBits16(column + r + 16) << 16;
    // For 40 rows, 8 remain after one whole word; for 64, words already points past the last word
    // and must not be written.
    if (r < rows) *words = tailBits(column + r, rows - r);
}

[[gnu::target("avx2")]] void packColumnAvx2(const qlLogical* column, int32_t rows, uint32_t* words) {
    int32_t r = 0;
    for (; r + 32 <= rows; r += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + r));
        *words++ = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
    }
    if (r < rows) *words = tailBits(column + r, rows - r);
}

namespace {

// The eight bytes (0 or 1, lowest bit first) of every byte value.
struct ByteSpread {
    uint64_t bytes[256];
    constexpr ByteSpread() : bytes() {
        // For v = 5, bits 0 and 2 give 0x10001, stored on little-endian x86 as the bytes 1, 0, 1
        // and five zeros.
        for (int v = 0; v < 256; ++v)
            for (int b = 0; b < 8; ++b)
                if (v >> b & 1) bytes[v] |= uint64_t{1} << (8 * b);
    }
};

constexpr ByteSpread SPREAD{};

}  // namespace

void unpackColumnBaseline(const uint32_t* words, int32_t rows, qlLogical* column) {
    int32_t r = 0;
    for (; r + 32 <= rows; r += 32) {
        const uint32_t word = *words++;
        for (int q = 0; q < 4; ++q) std::memcpy(column + r + 8 * q, &SPREAD.bytes[word >> (8 * q) & 0xFF], 8);
    }
    for (int32_t b = 0; r + b < rows; ++b) column[r + b] = *words >> b & 1;
}

[[gnu::target("avx2")]] void unpackColumnAvx2(const uint32_t* words, int32_t rows, qlLogical* column) {
    // Byte i of 32 takes byte i / 8 of the word and keeps bit i % 8 of it.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3,
                                            3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201ull));
    const __m256i one = _mm256_set1_epi8(1);
    int32_t r = 0;
    for (; r + 32 <= rows; r += 32) {
        // The shuffle picks only within its own 128-bit half, so the word is repeated to give the
        // upper half its bytes 2 and 3.
        const __m256i word = _mm256_set1_epi32(static_cast<int32_t>(*words++));
        const __m256i bytes = _mm256_shuffle_epi8(word, spread);
        // A set bit of any weight becomes 0xFF here, which the AND with one reduces to 1.
        const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + r), _mm256_and_si256(set, one));
    }
    for (int32_t b = 0; r + b < rows; ++b) column[r + b] = *words >> b & 1;
}


PackColumn packColumnKernel() { return chooseKernel<PackColumn>(packColumnBaseline, packColumnAvx2); }

UnpackColumn unpackColumnKernel() { return chooseKernel<UnpackColumn>(unpackColumnBaseline, unpackColumnAvx2); }

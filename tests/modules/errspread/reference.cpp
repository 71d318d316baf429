/*
 * Works out a colour reduction the slow, direct way, to give tests an expected result.
 * referenceReduce puts the map into units of max(qm, qe) bits, has nearestColorPerCell search all
 * colours for each cell, and then either looks each pixel up by its cell or diffuses errors over a
 * full image of 64-bit values. Both paths index the same table, so the channels must be packed
 * with red highest, then green, then blue. The table has 2^(3*qm) entries, each costing a pass
 * over the colours, which suits small qm only.
 */
#include "reference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

uint8_t TestImage::channel(int32_t ch, int32_t i, int32_t j) const {
    // A gray image answers every channel from its single plane, so the code below treats it as RGB
    // with three equal planes.
    const auto& plane = planes.size() == 1 ? planes[0] : planes[static_cast<size_t>(ch)];
    return plane[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(rows)];
}

std::vector<uint8_t> TestImage::storage() const {
    std::vector<uint8_t> all;
    for (const auto& p : planes) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<int32_t> mapInUnits(const ColorMap& map, int32_t bits) {
    const double top = std::ldexp(1.0, bits) - 1.0;
    std::vector<int32_t> out;
    for (double v : map.values) out.push_back(static_cast<int32_t>(std::floor(top * v + 0.5)));
    return out;
}

std::vector<int32_t> nearestColorPerCell(const std::vector<int32_t>& mapInt, int32_t numColors, int32_t qm, int32_t p) {
    const int64_t side = int64_t{1} << qm;
    // Needs p >= qm, which referenceReduce ensures by taking the larger bit count as p.
    const int64_t width = int64_t{1} << (p - qm);
    // Twice the distance along one channel, squared: (2v - (2*cell + 1)*width)^2, per colour
    // and cell coordinate, so the search below only adds three numbers.
    std::vector<int64_t> along(static_cast<size_t>(3 * numColors * side));
    for (int32_t t = 0; t < 3 * numColors; ++t)
        for (int64_t cell = 0; cell < side; ++cell) {
            const int64_t diff = 2 * int64_t{mapInt[static_cast<size_t>(t)]} - (2 * cell + 1) * width;
            along[static_cast<size_t>(t * side + cell)] = diff * diff;
        }
    auto term = [&](int32_t ch, int32_t c, int64_t cell) {
        return along[static_cast<size_t>((ch * numColors + c) * side + cell)];
    };
    std::vector<int32_t> nearest(static_cast<size_t>(side * side * side));
    for (int64_t r = 0; r < side; ++r)
        for (int64_t g = 0; g < side; ++g)
            for (int64_t b = 0; b < side; ++b) {
                int64_t best = std::numeric_limits<int64_t>::max();
                int32_t bestColor = 0;
                for (int32_t c = 0; c < numColors; ++c) {
                    const int64_t dist = term(0, c, r) + term(1, c, g) + term(2, c, b);
                    // The strict comparison lets the first of several equally near colours stand,
                    // so a duplicate row with a higher number is never chosen.
                    if (dist < best) {
                        best = dist;
                        bestColor = c;
                    }
                }
                nearest[static_cast<size_t>((r * side + g) * side + b)] = bestColor;
            }
    return nearest;
}

namespace {

int32_t scaled(uint8_t v, int32_t bits) {
    // 255 maps to exactly 2^bits - 1, so a scaled value always fits as a cell coordinate. In 5
    // bits, 200 gives 24.31 + 0.5, floored to 24.
    return static_cast<int32_t>(std::floor(v * (std::ldexp(1.0, bits) - 1.0) / 255.0 + 0.5));
}

// k/16 of an error, rounded with the d/32 bias and the same for either sign.
int64_t share(int64_t err, int64_t k, int64_t d) {
    // The division works on the magnitude and the sign returns afterwards, so errors of 10 and -10
    // with k = 7 and d = 256 give (8 + 70)/16 = 4 and -4. The integer d/32 is 0 for d below 32.
    const int64_t magnitude = (d / 32 + k * std::llabs(err)) / 16;
    return err < 0 ? -magnitude : magnitude;
}

}  // namespace

std::vector<uint16_t> referenceReduce(const TestImage& image, const ColorMap& map, int32_t qm, int32_t qe) {
    const int32_t p = std::max(qm, qe);
    const int32_t m = map.rows;
    const std::vector<int32_t> mapInt = mapInUnits(map, p);
    const std::vector<int32_t> nearest = nearestColorPerCell(mapInt, m, qm, p);
    const int32_t rows = image.rows, cols = image.cols;
    auto at = [rows](int32_t i, int32_t j) { return static_cast<size_t>(i) + static_cast<size_t>(j) * rows; };
    std::vector<uint16_t> out(static_cast<size_t>(rows) * cols);

    if (qe < qm) {
        for (int32_t j = 0; j < cols; ++j)
            for (int32_t i = 0; i < rows; ++i) {
                int32_t cell = 0;
                for (int32_t ch = 0; ch < 3; ++ch) cell = (cell << qm) + scaled(image.channel(ch, i, j), qm);
                out[at(i, j)] = static_cast<uint16_t>(nearest[static_cast<size_t>(cell)]);
            }
        return out;
    }

    const int64_t d = int64_t{1} << qe;
    std::vector<int64_t> value[3];
    for (int32_t ch = 0; ch < 3; ++ch) {
        value[ch].resize(out.size());
        for (int32_t j = 0; j < cols; ++j)
            for (int32_t i = 0; i < rows; ++i) value[ch][at(i, j)] = scaled(image.channel(ch, i, j), qe);
    }
    struct Neighbour {
        int32_t di, dj;
        int64_t k;
    };
    const Neighbour neighbours[4] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
    // Going down each column and then to the next one reaches all four neighbours after the
    // current pixel, so every share arrives before its pixel is decided.
    for (int32_t j = 0; j < cols; ++j)
        for (int32_t i = 0; i < rows; ++i) {
            int64_t clamped[3];
            int32_t cell = 0;
            for (int32_t ch = 0; ch < 3; ++ch) {
                // The clamp keeps the cell inside the table, and since the error is taken from the
                // clamped value, the excess is dropped. With Qm 5 and Qe 8, 300 becomes 255 and
                // then cell 255 >> 3 = 31.
                clamped[ch] = std::clamp<int64_t>(value[ch][at(i, j)], 0, d - 1);
                cell = (cell << qm) + static_cast<int32_t>(clamped[ch] >> (qe - qm));
            }
            const int32_t index = nearest[static_cast<size_t>(cell)];
            out[at(i, j)] = static_cast<uint16_t>(index);
            for (int32_t ch = 0; ch < 3; ++ch) {
                const int64_t err = clamped[ch] - mapInt[static_cast<size_t>(index + ch * m)];
                for (const Neighbour& n : neighbours) {
                    const int32_t ni = i + n.di, nj = j + n.dj;
                    // Shares that leave the picture are lost, not given to the other neighbours.
                    // No test for nj < 0 is needed because dj is never negative.
                    if (ni >= 0 && ni < rows && nj < cols) value[ch][at(ni, nj)] += share(err, n.k, d);
                }
            }
        }
    return out;
}

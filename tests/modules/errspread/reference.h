// Plain reference versions of the colour reduction, written from its definitions for tests:
// every cell of the inverse map by exhaustive search, and Floyd-Steinberg on a full error image.
#pragma once

#include <cstdint>
#include <vector>

// A colour map of m rows, column-major (m red values, m green, m blue), values in 0 ... 1.
struct ColorMap {
    int32_t rows = 0;
    std::vector<double> values;
};

// An 8-bit image of rows x cols pixels; gray when it has one plane, RGB with three.
struct TestImage {
    int32_t rows = 0;
    int32_t cols = 0;
    std::vector<std::vector<uint8_t>> planes;

    uint8_t channel(int32_t ch, int32_t i, int32_t j) const;
    std::vector<uint8_t> storage() const;  // planes one after the other
};

// The map's channels rounded to the nearest `bits`-bit integer.
std::vector<int32_t> mapInUnits(const ColorMap& map, int32_t bits);

// For every cell (r, g, b) of side 2^qm, at r*side^2 + g*side + b: the colour nearest to the
// cell's centre ((cell + 1/2) * 2^(p - qm) in p-bit units), the lowest colour number on ties.
std::vector<int32_t> nearestColorPerCell(const std::vector<int32_t>& mapInt, int32_t numColors, int32_t qm, int32_t p);

// The module's result for X, MAP, Qm, Qe, computed the plain way (column-major indices).
std::vector<uint16_t> referenceReduce(const TestImage& image, const ColorMap& map, int32_t qm, int32_t qe);

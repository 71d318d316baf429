#include "diffuse_errors.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

using ScaleTable = std::array<int32_t, 256>;

// An 8-bit channel value in `bits` bits, rounded to nearest.
ScaleTable scaleTable(int32_t bits) {
    ScaleTable t{};
    const double top = static_cast<double>((int64_t{1} << bits) - 1);
    for (int32_t v = 0; v < 256; ++v) t[v] = static_cast<int32_t>(v * top / 255.0 + 0.5);
    return t;
}

void lookUpDirectly(const ColorPlanes& image, const ColorLookup& lookup, uint16_t* indices) {
    const ScaleTable scale = scaleTable(lookup.qm);
    const int32_t qm = lookup.qm;
    const size_t count = static_cast<size_t>(image.rows) * static_cast<size_t>(image.cols);
    for (size_t k = 0; k < count; ++k) {
        const int32_t cell = (scale[image.red[k]] << 2 * qm) + (scale[image.green[k]] << qm) + scale[image.blue[k]];
        indices[k] = static_cast<uint16_t>(lookup.inverseMap[cell]);
    }
}

// The four tables err*k/16 for k = 1, 3, 5, 7, each indexed by err + d for err in -d ... d-1;
// odd-symmetric so positive and negative errors round alike.
struct ErrorShares {
    const int32_t* one;
    const int32_t* three;
    const int32_t* five;
    const int32_t* seven;
};

ErrorShares fillShareTables(int32_t* tables, int32_t qe) {
    const int32_t d = 1 << qe;
    const int32_t e0 = d / 32;
    const int32_t weights[4] = {1, 3, 5, 7};
    for (int32_t t = 0; t < 4; ++t) {
        int32_t* table = tables + static_cast<size_t>(t) * 2 * d + d;
        for (int32_t err = 0; err < d; ++err) {
            table[err] = (e0 + weights[t] * err) / 16;
            table[-err - 1] = -((e0 + weights[t] * (err + 1)) / 16);
        }
    }
    return {tables + d, tables + 3 * d, tables + 5 * d, tables + 7 * d};
}

struct Line {
    int32_t* channel[3];
};

void loadLine(const ColorPlanes& image, const ScaleTable& scale, int32_t j, Line& line) {
    const size_t start = static_cast<size_t>(j) * static_cast<size_t>(image.rows);
    const uint8_t* planes[3] = {image.red + start, image.green + start, image.blue + start};
    for (int32_t ch = 0; ch < 3; ++ch)
        for (int32_t i = 0; i < image.rows; ++i) line.channel[ch][i] = scale[planes[ch][i]];
}

// One column of the image, top to bottom; its errors go down the column and into the next one.
// The 7/16 share for the following pixel is carried in a register rather than stored back,
// since each pixel waits for it.
void diffuseLine(const ColorLookup& lookup, const ErrorShares& shares, int32_t rows, bool hasNext, Line& current,
                 Line& next, uint16_t* indices) {
    const int32_t top = (1 << lookup.qe) - 1;
    const int32_t s = lookup.qe - lookup.qm;
    const int32_t qm = lookup.qm;
    const int32_t m = lookup.numColors;
    int32_t carry[3] = {0, 0, 0};
    for (int32_t i = 0; i < rows; ++i) {
        int32_t value[3];
        for (int32_t ch = 0; ch < 3; ++ch) value[ch] = std::clamp(current.channel[ch][i] + carry[ch], 0, top);
        const int32_t cell = ((value[0] >> s) << 2 * qm) + ((value[1] >> s) << qm) + (value[2] >> s);
        const int32_t index = lookup.inverseMap[cell];
        indices[i] = static_cast<uint16_t>(index);
        for (int32_t ch = 0; ch < 3; ++ch) {
            const int32_t err = value[ch] - lookup.mapInt[index + ch * m];
            carry[ch] = shares.seven[err];  // dropped after the last pixel
            if (!hasNext) continue;
            int32_t* below = next.channel[ch];
            below[i] += shares.five[err];
            if (i > 0) below[i - 1] += shares.three[err];
            if (i < rows - 1) below[i + 1] += shares.one[err];
        }
    }
}

void diffuseImage(const ColorPlanes& image, const ColorLookup& lookup, const DiffusionWork& work,
                  uint16_t* indices) {
    const ErrorShares shares = fillShareTables(work.tables, lookup.qe);
    const ScaleTable scale = scaleTable(lookup.qe);
    const size_t rows = static_cast<size_t>(image.rows);
    Line current{{work.lines, work.lines + rows, work.lines + 2 * rows}};
    Line next{{work.lines + 3 * rows, work.lines + 4 * rows, work.lines + 5 * rows}};
    loadLine(image, scale, 0, next);
    for (int32_t j = 0; j < image.cols; ++j) {
        std::swap(current, next);
        const bool hasNext = j < image.cols - 1;
        if (hasNext) loadLine(image, scale, j + 1, next);
        diffuseLine(lookup, shares, image.rows, hasNext, current, next, indices + static_cast<size_t>(j) * rows);
    }
}

}  // namespace

bool diffusesErrors(int32_t qm, int32_t qe) { return qe >= qm; }

void diffuseErrors(const ColorPlanes& image, const ColorLookup& lookup, const DiffusionWork& work,
                   uint16_t* indices) {
    if (image.rows == 0 || image.cols == 0) return;
    if (diffusesErrors(lookup.qm, lookup.qe)) diffuseImage(image, lookup, work, indices);
    else lookUpDirectly(image, lookup, indices);
}

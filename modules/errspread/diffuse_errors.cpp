#include "diffuse_errors.h"

#include "nearest_color_blocks.h"
#include "parallel_for.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

using ChannelTable = std::array<int32_t, 256>;

// An 8-bit channel value in `bits` bits, rounded to nearest, then moved left by `shift`.
ChannelTable scaleTable(int32_t bits, int32_t shift = 0) {
    ChannelTable t{};
    const double top = static_cast<double>((int64_t{1} << bits) - 1);
    for (int32_t v = 0; v < 256; ++v) t[v] = static_cast<int32_t>(v * top / 255.0 + 0.5) << shift;
    return t;
}

// Each channel's part of the cell number comes from its own table, so a pixel costs three
// loads and two additions before the lookup.
template <typename Index>
void lookUpDirectly(const ColorPlanes& image, const ColorLookup<Index, WholeColormap<Index>>& lookup, Index* indices) {
    const ChannelTable red = scaleTable(lookup.qm, 2 * lookup.qm);
    const ChannelTable green = scaleTable(lookup.qm, lookup.qm);
    const ChannelTable blue = scaleTable(lookup.qm);
    const size_t count = static_cast<size_t>(image.rows) * static_cast<size_t>(image.cols);
    // Locals, because byte-sized stores may alias whatever the structures point at.
    const uint8_t* r = image.red;
    const uint8_t* g = image.green;
    const uint8_t* b = image.blue;
    const Index* cells = lookup.cells->cells;
    // Pixels stand alone: runs of them go to the threads.
    parallel::parallelFor(static_cast<int64_t>(count), int64_t{1} << 16, [&](int64_t first, int64_t last) {
        for (int64_t k = first; k < last; ++k) indices[k] = cells[red[r[k]] + green[g[k]] + blue[b[k]]];
    });
}

// A map that finds its entries on demand takes each pixel's cell by its three coordinates.
template <typename Index, typename Cells>
void lookUpDirectly(const ColorPlanes& image, const ColorLookup<Index, Cells>& lookup, Index* indices) {
    const ChannelTable scale = scaleTable(lookup.qm);
    const size_t count = static_cast<size_t>(image.rows) * static_cast<size_t>(image.cols);
    const uint8_t* r = image.red;
    const uint8_t* g = image.green;
    const uint8_t* b = image.blue;
    for (size_t k = 0; k < count; ++k)
        indices[k] = static_cast<Index>(lookup.cells->at(scale[r[k]], scale[g[k]], scale[b[k]]));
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

// Three channels of one line, each starting one entry into its buffer (see lineBufferEntries).
struct Line {
    int32_t* channel[3];
};

Line lineAt(int32_t* block, size_t rows) {
    const size_t stride = rows + 2;
    return {{block + 1, block + stride + 1, block + 2 * stride + 1}};
}

void loadLine(const ColorPlanes& image, const ChannelTable& scale, int32_t j, Line& line) {
    const size_t start = static_cast<size_t>(j) * static_cast<size_t>(image.rows);
    const uint8_t* planes[3] = {image.red + start, image.green + start, image.blue + start};
    for (int32_t ch = 0; ch < 3; ++ch)
        for (int32_t i = 0; i < image.rows; ++i) line.channel[ch][i] = scale[planes[ch][i]];
}

// One channel's state along a line: where its values come from, where the next line's shares
// go, and the 7/16 share carried to the following pixel.
struct ChannelRun {
    const int32_t* in;
    int32_t* below;
    int32_t carry;
};

inline int32_t clampedValue(const ChannelRun& c, int32_t i, int32_t top) {
    return std::clamp(c.in[i] + c.carry, 0, top);
}

inline void spreadError(ChannelRun& c, const ErrorShares& shares, int32_t i, int32_t err) {
    c.carry = shares.seven[err];  // dropped after the last pixel
    c.below[i - 1] += shares.three[err];
    c.below[i] += shares.five[err];
    c.below[i + 1] += shares.one[err];
}

// One pixel: its clamped value picks the cell, the cell's colour gives the error, and the error
// is shared out. The 7/16 share for the following pixel is carried in a register rather than
// stored back, since that pixel waits for it. The shares for the next line are added without
// tests: at the edges they land in the spare entries, after the last line in a buffer nobody
// reads, so the loop has no branch but the clamps.
template <typename Index, typename Cells>
struct ColumnRun {
    ChannelRun red, green, blue;
    Index* indices;

    ColumnRun(const Line& current, const Line& next, Index* column)
        : red{current.channel[0], next.channel[0], 0},
          green{current.channel[1], next.channel[1], 0},
          blue{current.channel[2], next.channel[2], 0},
          indices(column) {}

    void pixel(const ColorLookup<Index, Cells>& lookup, const ErrorShares& shares, int32_t i, int32_t top, int32_t s) {
        const int32_t r = clampedValue(red, i, top);
        const int32_t g = clampedValue(green, i, top);
        const int32_t b = clampedValue(blue, i, top);
        const Index index = static_cast<Index>(lookup.cells->at(r >> s, g >> s, b >> s));
        indices[i] = index;
        const int32_t* color = lookup.colorValues + 3 * static_cast<size_t>(index);
        spreadError(red, shares, i, r - color[0]);
        spreadError(green, shares, i, g - color[1]);
        spreadError(blue, shares, i, b - color[2]);
    }
};

// Each pixel waits for the one above it, through a chain of table lookups, so one column alone
// leaves the processor mostly idle. Two neighbouring columns go together instead, the second
// two pixels behind the first: pixel i of the second column needs the shares of pixels i - 1,
// i and i + 1 of the first, and those are all in by then. Every pixel still sees exactly the
// values it would see column by column, since integer shares add up in any order.
template <typename Index, typename Cells>
void diffuseColumnPair(const ColorLookup<Index, Cells>& lookup, const ErrorShares& shares, int32_t rows,
                       ColumnRun<Index, Cells>& first, ColumnRun<Index, Cells>& second) {
    const int32_t top = (1 << lookup.qe) - 1;
    const int32_t s = lookup.qe - lookup.qm;
    constexpr int32_t LAG = 2;
    int32_t i = 0;
    for (; i < rows; ++i) {
        first.pixel(lookup, shares, i, top, s);
        if (i >= LAG) second.pixel(lookup, shares, i - LAG, top, s);
    }
    for (int32_t k = rows > LAG ? rows - LAG : 0; k < rows; ++k) second.pixel(lookup, shares, k, top, s);
}

template <typename Index, typename Cells>
void diffuseColumn(const ColorLookup<Index, Cells>& lookup, const ErrorShares& shares, int32_t rows,
                   ColumnRun<Index, Cells>& column) {
    const int32_t top = (1 << lookup.qe) - 1;
    const int32_t s = lookup.qe - lookup.qm;
    for (int32_t i = 0; i < rows; ++i) column.pixel(lookup, shares, i, top, s);
}

// Three line buffers take turns: the column being finished, the one receiving its shares, and
// the one after that, which receives the second column's shares.
template <typename Index, typename Cells>
void diffuseImage(const ColorPlanes& image, const ColorLookup<Index, Cells>& lookup, const DiffusionWork& work,
                  Index* indices) {
    const ErrorShares shares = fillShareTables(work.tables, lookup.qe);
    const ChannelTable scale = scaleTable(lookup.qe);
    const size_t rows = static_cast<size_t>(image.rows);
    const size_t stride = 3 * (rows + 2);
    Line lines[3] = {lineAt(work.lines, rows), lineAt(work.lines + stride, rows),
                     lineAt(work.lines + 2 * stride, rows)};
    const int32_t cols = image.cols;
    loadLine(image, scale, 0, lines[0]);
    for (int32_t j = 0; j < cols; j += 2) {
        Line& a = lines[0];
        Line& b = lines[1];
        Line& c = lines[2];
        if (j + 1 < cols) loadLine(image, scale, j + 1, b);
        if (j + 2 < cols) loadLine(image, scale, j + 2, c);
        ColumnRun<Index, Cells> first(a, b, indices + static_cast<size_t>(j) * rows);
        if (j + 1 < cols) {
            ColumnRun<Index, Cells> second(b, c, indices + static_cast<size_t>(j + 1) * rows);
            diffuseColumnPair(lookup, shares, image.rows, first, second);
        } else {
            diffuseColumn(lookup, shares, image.rows, first);
        }
        std::swap(lines[0], lines[2]);  // column j + 2, with all its shares, comes first next
    }
}

}  // namespace

bool diffusesErrors(int32_t qm, int32_t qe) { return qe >= qm; }

template <typename Index, typename Cells>
void diffuseErrors(const ColorPlanes& image, const ColorLookup<Index, Cells>& lookup, const DiffusionWork& work,
                   Index* indices) {
    if (image.rows == 0 || image.cols == 0) return;
    if (diffusesErrors(lookup.qm, lookup.qe)) diffuseImage(image, lookup, work, indices);
    else lookUpDirectly(image, lookup, indices);
}

template void diffuseErrors(const ColorPlanes&, const ColorLookup<uint8_t, WholeColormap<uint8_t>>&,
                            const DiffusionWork&, uint8_t*);
template void diffuseErrors(const ColorPlanes&, const ColorLookup<uint16_t, WholeColormap<uint16_t>>&,
                            const DiffusionWork&, uint16_t*);
template void diffuseErrors(const ColorPlanes&, const ColorLookup<uint8_t, NearestColorBlocks>&, const DiffusionWork&,
                            uint8_t*);
template void diffuseErrors(const ColorPlanes&, const ColorLookup<uint16_t, NearestColorBlocks>&, const DiffusionWork&,
                            uint16_t*);

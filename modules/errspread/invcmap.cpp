#include "invcmap.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The values of one colour and the position of the three nested scans. The loops hand their
// starting points and limits to each other through it, so it lives for the whole build.
// Distances are unsigned and wrap at 32 bits; increments are signed.
struct ColormapScan {
    int32_t side = 0;
    int32_t sideSquared = 0;
    int32_t grow = 0;
    int32_t width = 0;
    uint32_t* distances = nullptr;
    int32_t* inverseMap = nullptr;
    const int32_t* mapInt = nullptr;
    int32_t numColors = 0;

    int32_t color = 0;
    int32_t greenValue = 0, blueValue = 0;
    int32_t hr = 0, hg = 0, hb = 0;
    uint32_t dist0 = 0;
    int32_t incR0 = 0, incG0 = 0, incB0 = 0;

    uint32_t distR = 0;
    int32_t incR = 0;
    int32_t posR = 0;

    uint32_t distG = 0;
    int32_t posG = 0;
    int32_t startG = 0, loG = 0, hiG = 0, incStartG = 0;

    int32_t startB = 0, loB = 0, hiB = 0, incStartB = 0, lastLoB = 0, lastHiB = 0;
};

// What a row or plane holds for the current colour: cells it takes, cells it only just misses,
// or nothing near.
enum class Reach { CLAIMED, NEAR, FAR };

// A colour's cells form a convex region, but a row or plane can cross that region between cell
// centres and so hold none of its cells while rows or planes further out do. Such a row still
// comes close: where the region passes within half a cell in green and blue, this colour is
// nearer than the cell's current colour k, so at the cell itself it is farther by less than
// width * (|green - green_k| + |blue - blue_k|). The scans go on through rows and planes
// that come that close, and stop only beyond them.
bool nearMiss(const ColormapScan& s, int32_t cell, uint32_t dist) {
    const int32_t k = s.inverseMap[cell];
    const int64_t dg = std::abs(s.mapInt[k + s.numColors] - s.greenValue);
    const int64_t db = std::abs(s.mapInt[k + 2 * s.numColors] - s.blueValue);
    return int64_t{dist - s.distances[cell]} < s.width * (dg + db);
}

void claimCell(ColormapScan& s, int32_t cell, uint32_t dist) {
    s.distances[cell] = dist;
    s.inverseMap[cell] = s.color;
}

// Claims cells upward from `blue` while this colour is strictly nearer; where a nearer cell
// stops the run, newHi becomes the last one claimed.
void fillBlueUp(ColormapScan& s, int32_t blue, int32_t cell, uint32_t distB, int32_t incB, int32_t& newHi) {
    for (; blue <= s.hiB; ++blue, ++cell) {
        if (s.distances[cell] <= distB) {
            newHi = blue - 1;
            return;
        }
        claimCell(s, cell, distB);
        distB += static_cast<uint32_t>(incB);
        incB += s.grow;
    }
}

// The same downward; newLo becomes the lowest cell claimed.
void fillBlueDown(ColormapScan& s, int32_t blue, int32_t cell, uint32_t distB, int32_t incB, int32_t& newLo) {
    for (; blue >= s.loB; --blue, --cell) {
        if (s.distances[cell] <= distB) {
            newLo = blue + 1;
            return;
        }
        incB -= s.grow;
        claimCell(s, cell, distB);
        distB -= static_cast<uint32_t>(incB);
    }
}

Reach scanBlueCells(ColormapScan& s, bool restart) {
    if (restart) {
        s.startB = s.hb;
        s.loB = 0;
        s.hiB = s.side - 1;
        s.incStartB = s.incB0;
        s.lastHiB = 0;
        s.lastLoB = s.side;
    }
    int32_t newLo = s.loB;
    int32_t newHi = s.hiB;
    bool changed = false;
    bool near = false;

    uint32_t distB = s.distG;
    int32_t incB = s.incStartB;
    int32_t cell = s.posG;
    for (int32_t blue = s.startB; blue <= s.hiB; ++blue, ++cell) {
        if (s.distances[cell] > distB) {
            if (blue > s.startB) {
                s.startB = blue;
                s.posG = cell;
                s.incStartB = incB;
                s.distG = distB;
                newLo = blue;
            }
            changed = true;
            fillBlueUp(s, blue, cell, distB, incB, newHi);
            break;
        }
        near = near || nearMiss(s, cell, distB);
        distB += static_cast<uint32_t>(incB);
        incB += s.grow;
    }

    incB = s.incStartB - s.grow;
    distB = s.distG - static_cast<uint32_t>(incB);
    cell = s.posG - 1;
    int32_t blue = s.startB - 1;
    if (!changed) {
        for (; blue >= s.loB; --blue, --cell) {
            if (s.distances[cell] > distB) {
                changed = true;
                s.posG = cell;
                s.incStartB = incB;
                s.distG = distB;
                s.startB = blue;
                newHi = blue;
                break;
            }
            near = near || nearMiss(s, cell, distB);
            incB -= s.grow;
            distB -= static_cast<uint32_t>(incB);
        }
        if (!changed) return near ? Reach::NEAR : Reach::FAR;
    }
    fillBlueDown(s, blue, cell, distB, incB, newLo);

    // Limits narrow only once the claimed run has started shrinking on that side; kept from
    // the simple scan because R's ends along blue are concave and convex in green (invcmap.h).
    if (newHi < s.lastHiB) s.hiB = newHi;
    if (newLo > s.lastLoB) s.loB = newLo;
    s.lastHiB = newHi;
    s.lastLoB = newLo;
    return Reach::CLAIMED;
}

Reach scanGreenRows(ColormapScan& s, bool restart) {
    if (restart) {
        s.startG = s.hg;
        s.loG = 0;
        s.hiG = s.side - 1;
        s.incStartG = s.incG0;
    }
    bool changed = false;
    bool near = false;

    // The blue scan may move posG and distG to where its run starts, so the row's own start
    // (blue = hb) is carried alongside as posG2 and distG2.
    s.distG = s.distR;
    uint32_t distG2 = s.distR;
    int32_t incG = s.incStartG;
    s.posG = s.posR;
    int32_t posG2 = s.posR;
    bool first = true;
    for (int32_t green = s.startG; green <= s.hiG; ++green) {
        const Reach row = scanBlueCells(s, first);
        if (row == Reach::CLAIMED) {
            if (!changed && green > s.startG) {
                s.startG = green;
                s.posR = posG2;
                s.distR = distG2;
                s.incStartG = incG;
            }
            changed = true;
        } else if (changed && row == Reach::FAR) {
            break;  // not at the first row without a claim: a near one may precede more claims
        }
        near = near || row == Reach::NEAR;
        s.posG += s.side;
        posG2 += s.side;
        s.distG += static_cast<uint32_t>(incG);
        distG2 += static_cast<uint32_t>(incG);
        incG += s.grow;
        first = false;
    }

    incG = s.incStartG - s.grow;
    s.distG = distG2 = s.distR - static_cast<uint32_t>(incG);
    s.posG = posG2 = s.posR - s.side;
    first = true;
    for (int32_t green = s.startG - 1; green >= s.loG; --green) {
        const Reach row = scanBlueCells(s, first);
        if (row == Reach::CLAIMED) {
            if (!changed) {
                s.startG = green;
                s.posR = posG2;
                s.distR = distG2;
                s.incStartG = incG;
                changed = true;
            }
        } else if (changed && row == Reach::FAR) {
            break;  // as upward: only beyond the rows that come near
        }
        near = near || row == Reach::NEAR;
        incG -= s.grow;
        s.posG -= s.side;
        posG2 -= s.side;
        s.distG -= static_cast<uint32_t>(incG);
        distG2 -= static_cast<uint32_t>(incG);
        first = false;
    }

    // No narrowing of the row limits, unlike the blue limits: the rows a colour claims in one
    // plane are not a sure bound for the next plane (a plane can cross the region's edge
    // between row centres), so the row limits stay the full range.
    return changed ? Reach::CLAIMED : near ? Reach::NEAR : Reach::FAR;
}

void scanRedPlanes(ColormapScan& s, int32_t home) {
    bool changed = false;
    s.distR = s.dist0;
    s.incR = s.incR0;
    s.posR = home;
    bool first = true;
    for (int32_t red = s.hr; red < s.side; ++red) {
        const Reach plane = scanGreenRows(s, first);
        if (plane == Reach::CLAIMED) changed = true;
        else if (changed && plane == Reach::FAR) break;  // planes too go on while they come near
        s.distR += static_cast<uint32_t>(s.incR);
        s.incR += s.grow;
        s.posR += s.sideSquared;
        first = false;
    }

    s.incR = s.incR0 - s.grow;
    s.distR = s.dist0 - static_cast<uint32_t>(s.incR);
    s.posR = home - s.sideSquared;
    first = true;
    for (int32_t red = s.hr - 1; red >= 0; --red) {
        const Reach plane = scanGreenRows(s, first);
        if (plane == Reach::CLAIMED) changed = true;
        else if (changed && plane == Reach::FAR) break;  // as upward
        s.posR -= s.sideSquared;
        s.incR -= s.grow;
        s.distR -= static_cast<uint32_t>(s.incR);
        first = false;
    }
}

// Offset of a channel value from its home cell's centre, and the change of the squared
// distance when stepping from the home cell to the next one up.
struct ChannelStart {
    int32_t home;
    int32_t offset;
    int32_t increment;
};

ChannelStart channelStart(int32_t v, int32_t shift) {
    const int32_t w = 1 << shift;
    const int32_t h = v >> shift;
    return {h, v - h * w - w / 2, 2 * ((h + 1) * w * w - v * w)};
}

}  // namespace

void buildInverseColormap(int32_t numColors, const int32_t* mapInt, int32_t qm, int32_t p, uint32_t* distances,
                          int32_t* inverseMap) {
    ColormapScan s;
    const int32_t shift = p - qm;
    const int32_t w = 1 << shift;
    s.side = 1 << qm;
    s.sideSquared = s.side * s.side;
    s.grow = 2 * w * w;
    s.width = w;
    s.mapInt = mapInt;
    s.numColors = numColors;
    s.distances = distances;
    s.inverseMap = inverseMap;
    const int32_t cells = s.sideSquared * s.side;
    std::fill(distances, distances + cells, UINT32_MAX);
    std::fill(inverseMap, inverseMap + cells, 0);

    for (int32_t c = 0; c < numColors; ++c) {
        const ChannelStart red = channelStart(mapInt[c], shift);
        const ChannelStart green = channelStart(mapInt[c + numColors], shift);
        const ChannelStart blue = channelStart(mapInt[c + 2 * numColors], shift);
        s.color = c;
        s.greenValue = mapInt[c + numColors];
        s.blueValue = mapInt[c + 2 * numColors];
        s.hr = red.home;
        s.hg = green.home;
        s.hb = blue.home;
        s.incR0 = red.increment;
        s.incG0 = green.increment;
        s.incB0 = blue.increment;
        s.dist0 =
            static_cast<uint32_t>(red.offset * red.offset + green.offset * green.offset + blue.offset * blue.offset);
        scanRedPlanes(s, s.hr * s.sideSquared + s.hg * s.side + s.hb);
    }
}

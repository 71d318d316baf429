// The canvas's drawing attributes: the pen draws outlines and lines, the brush fills interiors.
#pragma once

#include "Colour.h"

#include <cstdint>

namespace doodle {

enum class PenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot };

// pmCopy: a painted pixel takes the drawing colour. pmNotXor: it becomes
// NOT (old XOR colour), so painting the same pixels twice restores them.
enum class PenMode : std::uint8_t { pmCopy, pmNotXor };

enum class BrushStyle : std::uint8_t {
    bsSolid,
    bsClear,
    bsBDiagonal,
    bsFDiagonal,
    bsCross,
    bsDiagCross,
    bsVertical,
    bsHorizontal,
};

struct Pen {
    Colour colour = colours::black;
    // Pixels across; 0 (and anything below 1) draws one-pixel lines. Styles other than
    // psSolid apply at width 1 only; wider pens draw solid.
    int width = 1;
    PenStyle style = PenStyle::psSolid;
    // The mode applies to everything a figure paints, outline and fill alike.
    PenMode mode = PenMode::pmCopy;
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
    Colour colour = colours::white;
    BrushStyle style = BrushStyle::bsSolid;
    friend bool operator==(const Brush&, const Brush&) = default;
};

// One row (bit x set = pixel x painted) of a hatch style's 8 x 8 pattern. The pattern is
// aligned to the picture's origin: pixel (x, y) uses row y & 7, bit x & 7.
// Solid and clear have no pattern (all bits set, none set).
std::uint8_t hatchRow(BrushStyle style, int y);

// Whether pixel number index (counted from where the stroke starts, index >= 0) of a
// one-pixel stroke is drawn by the pen style; the others are the style's gaps.
bool penStyleDraws(PenStyle style, std::int64_t index);

}  // namespace doodle

#include "PenBrush.h"

#include <string_view>

namespace doodle {

std::uint8_t hatchRow(BrushStyle style, int y) {
    const int r = y & 7;
    // Bit x of the row is pixel x & 7. Diagonals: "/" holds x + y = 7 (mod 8), "\" holds x = y.
    const auto rising = static_cast<std::uint8_t>(1u << (7 - r));
    const auto falling = static_cast<std::uint8_t>(1u << r);
    switch (style) {
    case BrushStyle::bsSolid: return 0xFF;
    case BrushStyle::bsClear: return 0x00;
    case BrushStyle::bsBDiagonal: return rising;
    case BrushStyle::bsFDiagonal: return falling;
    case BrushStyle::bsCross: return r == 0 ? 0xFF : 0x01;
    case BrushStyle::bsDiagCross: return rising | falling;
    case BrushStyle::bsVertical: return 0x01;
    case BrushStyle::bsHorizontal: return r == 0 ? 0xFF : 0x00;
    }
    return 0x00;
}

namespace {

// One period of each style, 'x' drawn and '.' a gap.
std::string_view penPattern(PenStyle style) {
    switch (style) {
    case PenStyle::psSolid: return "x";
    case PenStyle::psDash: return "xxxxxxxxx...";
    case PenStyle::psDot: return "xxx...";
    case PenStyle::psDashDot: return "xxxxxxxxx...xxx...";
    case PenStyle::psDashDotDot: return "xxxxxxxxx...xxx...xxx...";
    }
    return "x";
}

}  // namespace

bool penStyleDraws(PenStyle style, std::int64_t index) {
    static_assert(penStyleCycle % 12 == 0 && penStyleCycle % 6 == 0 && penStyleCycle % 18 == 0 &&
                  penStyleCycle % 24 == 0, "the cycle must hold whole periods of every style");
    const std::string_view pattern = penPattern(style);
    return pattern[static_cast<std::size_t>(index % std::int64_t(pattern.size()))] == 'x';
}

}  // namespace doodle

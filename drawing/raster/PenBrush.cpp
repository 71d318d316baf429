#include "PenBrush.h"

#include <string_view>

namespace doodle {

std::uint8_t hatchRow(BrushStyle style, int y) {
    const int r = y & 7;
    // Bit x of the row is pixel x & 7. Diagonals: "/" holds x + y = 7 (mod 8), "\" holds x = y.
    // Horizontal lines lie on rows 3 (mod 8), vertical ones on columns 4, as the Windows
    // canvas draws them.
    const auto rising = static_cast<std::uint8_t>(1u << (7 - r));
    const auto falling = static_cast<std::uint8_t>(1u << r);
    const std::uint8_t vertical = 1u << 4;
    const std::uint8_t horizontal = r == 3 ? 0xFF : 0x00;
    switch (style) {
        case BrushStyle::bsSolid: return 0xFF;
        case BrushStyle::bsClear: return 0x00;
        case BrushStyle::bsBDiagonal: return rising;
        case BrushStyle::bsFDiagonal: return falling;
        case BrushStyle::bsCross: return horizontal | vertical;
        case BrushStyle::bsDiagCross: return rising | falling;
        case BrushStyle::bsVertical: return vertical;
        case BrushStyle::bsHorizontal: return horizontal;
    }
    return 0x00;
}

namespace {

// One period of each style, 'x' drawn and '.' a gap.
std::string_view penPattern(PenStyle style) {
    switch (style) {
        case PenStyle::psSolid: return "x";
        case PenStyle::psDash: return "xxxxxxxxxxxxxxxxxx......";
        case PenStyle::psDot: return "xxx...";
        case PenStyle::psDashDot: return "xxxxxxxxx......xxx......";
        case PenStyle::psDashDotDot: return "xxxxxxxxx...xxx...xxx...";
    }
    return "x";
}

}  // namespace

bool penStyleDraws(PenStyle style, std::int64_t index) {
    const std::string_view pattern = penPattern(style);
    return pattern[static_cast<std::size_t>(index % std::int64_t(pattern.size()))] == 'x';
}

}  // namespace doodle

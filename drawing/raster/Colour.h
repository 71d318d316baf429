// Colours of the drawing program: plain 24-bit values 0x00RRGGBB.
#pragma once

#include <array>
#include <cstdint>

namespace doodle {

using Colour = std::uint32_t;

// Each channel is widened to Colour before its shift, and the top byte stays zero, so two colours
// built here are equal exactly when their channels are. For example, rgb(128, 0, 128) gives
// 0x00800080.
constexpr Colour rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (Colour{red} << 16) | (Colour{green} << 8) | Colour{blue};
}
// The cast keeps the low eight bits after the shift, so redOf(0x00C08040) is 0xC0, greenOf gives
// 0x80 and blueOf 0x40. Whatever the top byte holds is ignored.
constexpr std::uint8_t redOf(Colour c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t greenOf(Colour c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t blueOf(Colour c) { return static_cast<std::uint8_t>(c); }

namespace colours {
inline constexpr Colour black = rgb(0, 0, 0);
inline constexpr Colour darkRed = rgb(128, 0, 0);
inline constexpr Colour darkGreen = rgb(0, 128, 0);
inline constexpr Colour darkYellow = rgb(128, 128, 0);
inline constexpr Colour darkBlue = rgb(0, 0, 128);
inline constexpr Colour darkMagenta = rgb(128, 0, 128);
inline constexpr Colour darkCyan = rgb(0, 128, 128);
inline constexpr Colour lightGrey = rgb(192, 192, 192);
inline constexpr Colour darkGrey = rgb(128, 128, 128);
inline constexpr Colour red = rgb(255, 0, 0);
inline constexpr Colour green = rgb(0, 255, 0);
inline constexpr Colour yellow = rgb(255, 255, 0);
inline constexpr Colour blue = rgb(0, 0, 255);
inline constexpr Colour magenta = rgb(255, 0, 255);
inline constexpr Colour cyan = rgb(0, 255, 255);
// Also the default colour of a new Bitmap and of the area added by Bitmap::resize, so changing
// this value changes blank pictures as well as the last entry of gridColours.
inline constexpr Colour white = rgb(255, 255, 255);
}  // namespace colours

// The colour grid's 16 colours by grid index; the grid lays them out 2 wide, index = row * 2 + column.
inline constexpr std::array<Colour, 16> gridColours = {
    colours::black,    colours::darkRed,     colours::darkGreen, colours::darkYellow,
    colours::darkBlue, colours::darkMagenta, colours::darkCyan,  colours::lightGrey,
    colours::darkGrey, colours::red,         colours::green,     colours::yellow,
    colours::blue,     colours::magenta,     colours::cyan,      colours::white,
};

}  // namespace doodle

// Small helpers for the canvas tests: pictures as text, noisy backgrounds, pixel sets.
#pragma once

#include "Bitmap.h"
#include "Canvas.h"

#include <cstdint>
#include <string>

namespace doodle::testing {

inline constexpr Colour penColour = colours::black;
inline constexpr Colour brushColour = colours::red;

// One line per row: '.' white, '#' the pen colour, 'r' the brush colour, '?' anything else.
inline std::string picture(const Bitmap& bitmap) {
    std::string text;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const Colour c = bitmap.pixel(x, y);
            text += c == colours::white ? '.' : c == penColour ? '#' : c == brushColour ? 'r' : '?';
        }
        text += '\n';
    }
    return text;
}

// Joins rows written one string each, so expected pictures read as pictures in the source.
template <class... Rows>
std::string rows(const Rows&... r) {
    return ((std::string(r) + '\n') + ...);
}

// Every pixel a different-looking colour, reproducible from the seed.
inline Bitmap noise(int width, int height, std::uint32_t seed) {
    Bitmap bitmap(width, height);
    std::uint32_t state = seed * 2654435761u + 12345u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            bitmap.setPixel(x, y, state >> 8);
        }
    return bitmap;
}

// The smallest rectangle holding every pixel where the two bitmaps differ.
inline Rect differenceBounds(const Bitmap& a, const Bitmap& b) {
    Rect bounds;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) bounds = bounds.united({x, y, x + 1, y + 1});
    return bounds;
}

inline int countColour(const Bitmap& bitmap, Colour colour) {
    int n = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) n += bitmap.pixel(x, y) == colour;
    return n;
}

}  // namespace doodle::testing

// Parts of a picture: cutting a rectangle out, putting a block back, clipping to the picture.
#pragma once

#include "Bitmap.h"
#include "Geometry.h"

namespace doodle {

// rect limited to the picture; an empty Rect when nothing of it lies inside.
Rect clippedTo(const Rect& rect, const Bitmap& picture);

// The picture's pixels inside rect (clipped to the picture) as a bitmap of their own.
Bitmap copyPart(const Bitmap& picture, const Rect& rect);

// Copies part into picture with its top-left pixel at (x, y); what falls outside is clipped.
// Returns the rectangle of the picture it changed.
Rect placePart(Bitmap& picture, const Bitmap& part, int x, int y);

// Paints rect (clipped) with colour; returns the rectangle it changed.
Rect fillPart(Bitmap& picture, const Rect& rect, Colour colour);

// Bytes of one row of rect's pixels, and the address of pixel (x, y).
inline std::size_t bytesOfRow(int width) { return std::size_t(width) * Bitmap::bytesPerPixel; }
inline std::uint8_t* pixelAt(Bitmap& picture, int x, int y) { return picture.row(y) + bytesOfRow(x); }
inline const std::uint8_t* pixelAt(const Bitmap& picture, int x, int y) { return picture.row(y) + bytesOfRow(x); }

}  // namespace doodle

// The picture: a 24-bit bitmap held in memory, rows of R, G, B bytes from the top.
#pragma once

#include "Colour.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace doodle {

class Bitmap {
public:
    // Largest accepted byte size of the pixel data; larger sizes throw std::length_error.
    static constexpr std::int64_t maxBytes = std::int64_t{1} << 30;

    Bitmap() = default;
    // Throws std::invalid_argument for a negative size, std::length_error for one too large.
    Bitmap(int width, int height, Colour colour = colours::white);
    // A bitmap whose pixels are left as they come, for results every pixel of which is written
    // next (a turned picture, a stretched one): it spares a pass over the whole memory.
    struct Unfilled {};
    Bitmap(int width, int height, Unfilled);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return width_ == 0 || height_ == 0; }

    // Throws std::out_of_range outside the bitmap.
    Colour pixel(int x, int y) const;
    // Ignored outside the bitmap (clipped like all drawing).
    void setPixel(int x, int y, Colour colour);
    void fill(Colour colour);
    // Keeps the pixels both sizes share; new area is white. Same errors as the constructor.
    void resize(int width, int height);

    // Row y: width() * 3 bytes, R, G, B per pixel. No bounds check.
    std::uint8_t* row(int y) { return pixels_.data() + rowOffset(y); }
    const std::uint8_t* row(int y) const { return pixels_.data() + rowOffset(y); }
    static constexpr int bytesPerPixel = 3;

    QImage toImage() const;  // Format_RGB888, a deep copy
    // Any format Qt can convert; alpha is dropped, a null image gives an empty bitmap.
    static Bitmap fromImage(const QImage& image);

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    std::size_t rowOffset(int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * bytesPerPixel;
    }

    // Leaves new bytes uninitialised; the constructors fill them.
    template <typename T>
    struct UnfilledAllocator : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = UnfilledAllocator<U>;
        };
        template <typename U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t, UnfilledAllocator<std::uint8_t>> pixels_;
};

}  // namespace doodle

#include "Canvas.h"

#include <stdexcept>

namespace doodle {

// Figures are being filled in; until then the operations keep only the position.
void Canvas::lineTo(int x, int y) { position_ = {x, y}; }
void Canvas::rectangle(int, int, int, int) {}
void Canvas::ellipse(int, int, int, int) {}
void Canvas::roundRect(int, int, int, int, int, int) {}
void Canvas::fillRect(const Rect&) {}
void Canvas::copyRect(const Rect& dest, const Bitmap&, const Rect& sourceRect) {
    if (dest.width() != sourceRect.width() || dest.height() != sourceRect.height())
        throw std::invalid_argument("copyRect needs rectangles of the same size");
}
void Canvas::draw(int, int, const Bitmap&) {}

Rect Canvas::takeChangedRect() {
    const Rect r = changed_;
    changed_ = {};
    return r;
}

}  // namespace doodle

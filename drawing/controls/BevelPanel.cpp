/*
 * Paints up to two nested one-pixel rings in the palette's light and dark colours. The constructor
 * reserves their total width as contents margins, and both it and the paint handler take the
 * widths from ringWidth, so margins and drawing agree.
 */
#include "BevelPanel.h"

#include <QPainter>
#include <QPalette>

namespace doodle {

namespace {

// One ring along the inside of rect; nothing for Bevel::None.
void drawRing(QPainter& painter, const QRect& rect, BevelPanel::Bevel bevel, const QPalette& palette) {
    if (bevel == BevelPanel::Bevel::None) return;
    const bool raised = bevel == BevelPanel::Bevel::Raised;
    const QColor topLeft = palette.color(raised ? QPalette::Light : QPalette::Dark);
    const QColor bottomRight = palette.color(raised ? QPalette::Dark : QPalette::Light);
    painter.fillRect(rect.left(), rect.top(), rect.width(), 1, topLeft);
    painter.fillRect(rect.left(), rect.top(), 1, rect.height(), topLeft);
    // Drawn after the top and left strips, so the bottom-left and top-right corner pixels take
    // this colour.
    painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, bottomRight);
    painter.fillRect(rect.right(), rect.top(), 1, rect.height(), bottomRight);
}

int ringWidth(BevelPanel::Bevel bevel) { return bevel == BevelPanel::Bevel::None ? 0 : 1; }

}  // namespace

BevelPanel::BevelPanel(Bevel outer, Bevel inner, QWidget* parent) : QFrame(parent), outer_(outer), inner_(inner) {
    setFrameStyle(QFrame::NoFrame);
    const int frame = ringWidth(outer) + ringWidth(inner);
    setContentsMargins(frame, frame, frame, frame);
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawRing(painter, rect(), outer_, palette());
    const int outer = ringWidth(outer_);
    // An absent outer ring has width 0, which lets the inner ring move out to the panel's edge.
    drawRing(painter, rect().adjusted(outer, outer, -outer, -outer), inner_, palette());
}

}  // namespace doodle

/*
 * Keeps the colour twice: in a member for reading back, and as the palette's Window role, which
 * the automatic background fill paints.
 */
#include "ColorPanel.h"

#include <QPalette>

namespace doodle {

ColorPanel::ColorPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAutoFillBackground(true);
    setColor(palette().color(QPalette::Button));
}

void ColorPanel::setColor(const QColor& color) {
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

}  // namespace doodle

/*
 * Keeps a grid of colours with a foreground, a background and a keyboard focus mark. Mouse and key
 * handlers work out a cell index; foreground and background changes then pass through moveMark,
 * which drops an index outside the grid, schedules a repaint and emits changed. Cell rectangles
 * and hit testing are computed from the widget's current size, so a resize needs no bookkeeping.
 */
#include "ColorGrid.h"

#include "Colour.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace doodle {

namespace {
// Text that stays readable on the cell's colour.
QColor markColor(const QColor& cell) { return qGray(cell.rgb()) < 128 ? Qt::white : Qt::black; }
}  // namespace

ColorGrid::ColorGrid(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    for (int i = 0; i < Count; ++i) cells_[static_cast<size_t>(i)] = colorAt(i);
}

// Reading clamps a stray index to the first or last cell, whereas setCellColor and moveMark ignore
// one.
QColor ColorGrid::cellColor(int index) const { return cells_.at(static_cast<size_t>(std::clamp(index, 0, Count - 1))); }

void ColorGrid::setCellColor(int index, const QColor& color) {
    if (index < 0 || index >= Count) return;
    cells_[static_cast<size_t>(index)] = color;
    update();
    // The marks stay where they are, but the colour that ForegroundColor or BackgroundColor
    // returns is now another.
    if (index == foreground_ || index == background_) emit changed();
}

void ColorGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const int index = indexAt(event->position().toPoint());
    if (index >= 0) emit cellDoubleClicked(index);
}

QColor ColorGrid::colorAt(int index) {
    return QColor::fromRgb(gridColours.at(static_cast<size_t>(std::clamp(index, 0, Count - 1))));
}

void ColorGrid::setForegroundIndex(int index) { moveMark(foreground_, index); }

void ColorGrid::setBackgroundIndex(int index) { moveMark(background_, index); }

// Only a mark that really moves is reported, so dragging within one cell is quiet.
void ColorGrid::moveMark(int& mark, int index) {
    if (index < 0 || index >= Count || index == mark) return;
    mark = index;
    update();
    emit changed();
}

QRect ColorGrid::cellRect(int index) const {
    const int column = index % Columns;
    const int row = index / Columns;
    const int left = column * width() / Columns;
    const int top = row * height() / Rows;
    // Each cell ends one pixel before the next begins, so odd sizes leave no gaps: at width 101
    // the columns span 0 to 49 and 50 to 100.
    return QRect(QPoint(left, top), QPoint((column + 1) * width() / Columns - 1, (row + 1) * height() / Rows - 1));
}

int ColorGrid::indexAt(QPoint point) const {
    // An empty widget contains no point, so this test also keeps the divisions below from dividing
    // by zero.
    if (!rect().contains(point)) return -1;
    const int column = point.x() * Columns / width();
    const int row = point.y() * Rows / height();
    return row * Columns + column;
}

void ColorGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < Count; ++i) {
        const QRect cell = cellRect(i);
        painter.fillRect(cell, cellColor(i));
        painter.setPen(markColor(cellColor(i)));
        // The marks sit at opposite edges, so both can be read when they share a cell.
        if (i == foreground_) painter.drawText(cell.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, "FG");
        if (i == background_) painter.drawText(cell.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, "BG");
        if (i == focus_ && hasFocus()) {
            painter.setPen(QPen(markColor(cellColor(i)), 1, Qt::DotLine));
            // The outline reaches one pixel past the rectangle's size, so taking 2 off the right
            // and bottom leaves a margin of one pixel on every side.
            painter.drawRect(cell.adjusted(1, 1, -2, -2));
        }
    }
}

void ColorGrid::chooseAt(QPoint point, Qt::MouseButtons buttons) {
    const int index = indexAt(point);
    if (index < 0) return;
    // The tests are independent: a drag with both buttons held moves both marks to the same cell.
    if (buttons & Qt::LeftButton) setForegroundIndex(index);
    if (buttons & Qt::RightButton) setBackgroundIndex(index);
}

void ColorGrid::mousePressEvent(QMouseEvent* event) {
    moveFocus(std::max(indexAt(event->position().toPoint()), 0));
    // A press passes only the button that went down, while a move has no such button and passes
    // all those held.
    chooseAt(event->position().toPoint(), event->button());
}

void ColorGrid::mouseMoveEvent(QMouseEvent* event) { chooseAt(event->position().toPoint(), event->buttons()); }

// The focus mark moves without emitting changed, since it selects no colour by itself.
void ColorGrid::moveFocus(int index) {
    focus_ = std::clamp(index, 0, Count - 1);
    update();
}

void ColorGrid::keyPressEvent(QKeyEvent* event) {
    // Left and Right stop at the ends of a row, while Space runs through the cells in index order
    // and wraps from 15 to 0.
    const int column = focus_ % Columns;
    switch (event->key()) {
        case Qt::Key_Left: moveFocus(column > 0 ? focus_ - 1 : focus_); break;
        case Qt::Key_Right: moveFocus(column + 1 < Columns ? focus_ + 1 : focus_); break;
        case Qt::Key_Up: moveFocus(focus_ - Columns >= 0 ? focus_ - Columns : focus_); break;
        case Qt::Key_Down: moveFocus(focus_ + Columns < Count ? focus_ + Columns : focus_); break;
        case Qt::Key_Home: moveFocus(0); break;
        case Qt::Key_End: moveFocus(Count - 1); break;
        case Qt::Key_Space: moveFocus((focus_ + 1) % Count); break;
        case Qt::Key_F: setForegroundIndex(focus_); break;
        case Qt::Key_B: setBackgroundIndex(focus_); break;
        default: QWidget::keyPressEvent(event); return;
    }
}

}  // namespace doodle

/*
 * Turns lists of drawing functions into lists of images. Each function gets a painter already set
 * to a thin black pen and no fill, on a fresh transparent image. The images carry no name, so a
 * function's place in its list is all that ties a picture to a tool.
 */
#include "ToolPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace doodle {

namespace {

using Sketch = void (*)(QPainter&);

void line(QPainter& p) { p.drawLine(2, 13, 13, 2); }
// With a one-pixel pen, drawRect's outline covers one pixel more than the given width and height:
// this one spans x 2 to 13 and y 3 to 12.
void rectangle(QPainter& p) { p.drawRect(2, 3, 11, 9); }
void ellipse(QPainter& p) { p.drawEllipse(1, 3, 13, 9); }
void roundRect(QPainter& p) { p.drawRoundedRect(1, 3, 13, 9, 4, 4); }

void rectSelect(QPainter& p) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(2, 3, 11, 9);
}

void freeForm(QPainter& p) {
    QPainterPath path(QPointF(2, 12));
    path.cubicTo(4, 1, 8, 15, 13, 3);
    p.drawPath(path);
}

// A tilted paint can pouring a drop.
void floodFill(QPainter& p) {
    p.drawPolygon(QPolygon({QPoint(2, 7), QPoint(7, 2), QPoint(12, 7), QPoint(7, 12)}));
    p.drawLine(4, 5, 9, 10);
    // The brush is set only after the can is drawn, so the can stays hollow and just the drop is
    // filled.
    p.setBrush(Qt::black);
    p.drawEllipse(12, 10, 2, 3);
}

// A pipette.
void colorPicker(QPainter& p) {
    p.drawLine(2, 13, 9, 6);
    p.drawLine(4, 13, 10, 7);
    p.setBrush(Qt::black);
    p.drawEllipse(10, 2, 3, 3);
}

// A block eraser on its edge.
void eraser(QPainter& p) {
    p.drawPolygon(QPolygon({QPoint(2, 10), QPoint(8, 4), QPoint(13, 8), QPoint(7, 14)}));
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(8, 4), QPoint(10, 2), QPoint(15, 6), QPoint(13, 8)}));
}

// A serif letter A.
void text(QPainter& p) {
    p.drawLine(3, 13, 8, 2);
    p.drawLine(8, 2, 13, 13);
    p.drawLine(5, 9, 11, 9);
    p.drawLine(1, 13, 5, 13);
    p.drawLine(11, 13, 15, 13);
}

QImage sketchPicture(Sketch sketch) {
    QImage picture(ToolPictureSize, ToolPictureSize, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the fill must come before any drawing.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // Pen and brush changes made by a sketch end with this painter and can't reach the next
    // picture.
    sketch(painter);
    return picture;
}

std::vector<QImage> sketchPictures(std::initializer_list<Sketch> sketches) {
    std::vector<QImage> pictures;
    for (Sketch sketch : sketches) pictures.push_back(sketchPicture(sketch));
    return pictures;
}

}  // namespace

std::vector<QImage> toolPictures() {
    return sketchPictures({line, rectangle, ellipse, roundRect, rectSelect, freeForm});
}

std::vector<QImage> paintToolPictures() { return sketchPictures({floodFill, colorPicker, eraser, text}); }

}  // namespace doodle

/*
 * Paints the tool button pictures at run time. toolPictures() passes one small drawing function
 * per tool to sketchPicture(), which prepares the image and a thin black pen before calling it.
 * Callers match pictures to tools by position, so the order of the list matters.
 */
#include "ToolPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace doodle {

namespace {

using Sketch = void (*)(QPainter&);

void line(QPainter& p) { p.drawLine(2, 13, 13, 2); }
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

QImage sketchPicture(Sketch sketch) {
    QImage picture(ToolPictureSize, ToolPictureSize, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so without this fill the background would show
    // garbage.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    sketch(painter);
    return picture;
}

}  // namespace

std::vector<QImage> toolPictures() {
    std::vector<QImage> pictures;
    for (Sketch sketch : {line, rectangle, ellipse, roundRect, rectSelect, freeForm})
        pictures.push_back(sketchPicture(sketch));
    return pictures;
}

}  // namespace doodle

// The drawing surface: shows a bitmap with its top-left pixel at the control's top-left,
// unscaled or zoomed (nearest neighbour, only the visible part scaled), repaints only the
// regions it is told have changed, and reports mouse buttons and moves in picture coordinates
// at every zoom level (which may lie outside the picture while the mouse is captured).
#pragma once

#include "Bitmap.h"
#include "Geometry.h"
#include "Zoom.h"

#include <QWidget>

namespace doodle {

class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);

    Bitmap& Picture() { return picture_; }
    const Bitmap& Picture() const { return picture_; }
    // Replaces the picture's contents and size; the object stays the same, so a canvas bound
    // to Picture() keeps drawing on it.
    void setPicture(Bitmap picture);
    // Schedules a repaint of the part of the control that shows rect of the picture.
    void changed(const Rect& rect);

    // The control's size in picture pixels; its own size is that at the zoom level.
    QSize extent() const { return extent_; }
    void setExtent(QSize extent);
    Zoom zoom() const { return zoom_; }
    void setZoom(Zoom zoom);
    bool gridShown() const { return grid_; }
    // Drawn between picture pixels from gridFrom on.
    void setGridShown(bool shown);

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // The wheel turned with Ctrl held: steps up (> 0) or down, at a point of the control.
    void zoomWheel(int steps, QPointF at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPoint pixelOf(const QMouseEvent* event) const;

    Bitmap picture_;
    QSize extent_;
    Zoom zoom_;
    bool grid_ = false;
    int wheelAngle_ = 0;  // what a fine-stepping wheel has turned short of a whole step
};

}  // namespace doodle

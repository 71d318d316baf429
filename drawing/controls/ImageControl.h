// The drawing surface: shows a bitmap unscaled with its top-left pixel at the control's
// top-left, repaints only the regions it is told have changed, and reports mouse buttons and
// moves in picture coordinates (which may lie outside the picture while the mouse is captured).
#pragma once

#include "Bitmap.h"
#include "Geometry.h"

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

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Bitmap picture_;
};

}  // namespace doodle

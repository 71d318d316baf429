// A paint box: a control that shows what its paint handler draws on its canvas, a bitmap of
// the control's size drawn with our raster canvas (so not-xor works on it as on the picture).
// Drawing on the canvas outside a paint request changes what the box shows from then on.
// It reports mouse-downs in its own coordinates. Placed in picture coordinates over a zoomed
// drawing surface, its bitmap keeps the picture's scale and is shown zoomed as the surface is.
#pragma once

#include "Bitmap.h"
#include "Canvas.h"
#include "Zoom.h"

#include <QWidget>

namespace doodle {

class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent = nullptr);

    // The box's own canvas; its bitmap follows the box's size in picture pixels (new area white).
    Canvas& canvas();
    // Where the box lies in picture coordinates (the widget geometry at zoom level 1).
    QRect pictureGeometry() const { return pictureGeometry_; }
    void setPictureGeometry(const QRect& geometry);
    void setZoom(Zoom zoom);
    const Bitmap& surface() const { return surface_; }

signals:
    // Repaint requested: the handler draws on canvas(), which is then shown.
    void paint();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Bitmap surface_;
    QRect pictureGeometry_;
    Zoom zoom_;
    Canvas canvas_{surface_};
};

}  // namespace doodle

// TMainForm: the View menu. Zooming scales only the screen: the drawing surface, the paste box
// and the contents of the scrolling view grow or shrink, and every mouse position still comes
// to the tools as a picture point.
#include "MainFrm.h"

#include <QAction>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <cstdlib>

using namespace doodle;

void TMainForm::setUpView() {
    imgDrawingPad->setExtent(imgDrawingPad->size());
    mmiShowGrid->setCheckable(true);
    connect(imgDrawingPad, &ImageControl::zoomWheel, this, [this](int steps, QPointF at) {
        Guarded([&] {
            Zoom zoom = imgDrawingPad->zoom();
            for (int i = 0; i < std::abs(steps); ++i) zoom = steppedZoom(zoom, steps);
            setZoom(zoom, imgDrawingPad->mapTo(sbxMain->viewport(), at));
        });
    });
}

QPointF TMainForm::viewCentre() const { return QRectF(sbxMain->viewport()->rect()).center(); }

void TMainForm::setZoom(Zoom zoom, QPointF viewAnchor) {
    QScrollBar* across = sbxMain->horizontalScrollBar();
    QScrollBar* down = sbxMain->verticalScrollBar();
    const double scale = imgDrawingPad->zoom().scale();
    const QPointF anchored((across->value() + viewAnchor.x()) / scale, (down->value() + viewAnchor.y()) / scale);
    imgDrawingPad->setZoom(zoom);
    pbPasteBox->setZoom(zoom);
    TextBox1->setZoom(zoom);
    sbxMain->widget()->resize(imgDrawingPad->size());
    across->setValue(int(std::lround(anchored.x() * zoom.scale() - viewAnchor.x())));
    down->setValue(int(std::lround(anchored.y() * zoom.scale() - viewAnchor.y())));
}

void TMainForm::mmiZoomInClick() { setZoom(steppedZoom(imgDrawingPad->zoom(), 1), viewCentre()); }

void TMainForm::mmiZoomOutClick() { setZoom(steppedZoom(imgDrawingPad->zoom(), -1), viewCentre()); }

void TMainForm::mmiActualSizeClick() { setZoom(Zoom{}, viewCentre()); }

void TMainForm::mmiFitInWindowClick() {
    setZoom(fittingZoom(imgDrawingPad->extent(), sbxMain->viewport()->size()), viewCentre());
}

void TMainForm::mmiShowGridClick() { imgDrawingPad->setGridShown(mmiShowGrid->isChecked()); }

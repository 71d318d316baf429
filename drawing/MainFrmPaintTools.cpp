// TMainForm: the painting tools (flood fill, colour picker, eraser; the text tool has its own
// file) and custom colours.
#include "MainFrm.h"

#include "EraserStroke.h"
#include "ToolButtons.h"

#include <QToolButton>

#include <algorithm>

using namespace doodle;

namespace {
// The eraser's square is never smaller than this, whatever the pen width.
constexpr int MinEraserSide = 4;

Colour colourOf(const QColor& color) { return static_cast<Colour>(color.rgb() & 0xFFFFFFu); }
}  // namespace

void TMainForm::sbPaintToolClick(QObject* Sender) {
    for (const ToolButtonInfo& info : paintToolButtons)
        if (Sender == this->*info.button) chooseTool(info.tool);
}

void TMainForm::cgDrawingColorsDblClick(int index) {
    ColorDialog1.value = cgDrawingColors->cellColor(index);
    if (ColorDialog1.Execute(this)) cgDrawingColors->setCellColor(index, ColorDialog1.value);
}

// Left button: the border colour; right button: the inner colour. The panels show it and the
// pen and brush take it as a colour grid change would give it them.
void TMainForm::pickColour(Qt::MouseButton button, Point at) {
    const Bitmap& picture = Picture();
    if (at.x < 0 || at.y < 0 || at.x >= picture.width() || at.y >= picture.height()) return;
    const QColor colour = QColor::fromRgb(picture.pixel(at.x, at.y));
    (button == Qt::RightButton ? pnlFgBgInner : pnlFgBgBorder)->setColor(colour);
    ApplyToolAttributes();
}

void TMainForm::paintToolMouseDown(Qt::MouseButton button, Point at) {
    if (CurrentTool == TPadTool::ptFloodFill) fillSurface(button, at);
    if (CurrentTool == TPadTool::ptEraser) eraseTo(at);
    if (CurrentTool == TPadTool::ptText) textMouseDown(at);
}

void TMainForm::paintToolMouseMove(Point to) {
    if (CurrentTool == TPadTool::ptEraser) eraseTo(to);
    if (CurrentTool == TPadTool::ptText) textMouseMove(to);
}

void TMainForm::paintToolMouseUp() {
    if (CurrentTool == TPadTool::ptEraser) recordPictureChange(strokeRect_);
    if (CurrentTool == TPadTool::ptText) textMouseUp();
}

// The brush's style with the inner colour, or the border colour with the right button, in
// copy mode. With "No Brush" chosen a fill would paint nothing, so it fills solid.
void TMainForm::fillSurface(Qt::MouseButton button, Point at) {
    const Brush brush = canvas_.brush();
    const PenMode mode = canvas_.pen().mode;
    const BrushStyle style = brush.style == BrushStyle::bsClear ? BrushStyle::bsSolid : brush.style;
    const QColor colour = button == Qt::RightButton ? pnlFgBgBorder->Color() : pnlFgBgInner->Color();
    canvas_.setBrush({colourOf(colour), style});
    canvas_.pen().mode = PenMode::pmCopy;
    canvas_.floodFill(at.x, at.y);
    canvas_.setBrush(brush);
    canvas_.pen().mode = mode;
    recordPictureChange(showChanges());
}

// One piece of the stroke from the last point to this one; the stroke is one step at mouse-up.
void TMainForm::eraseTo(Point to) {
    const int side = std::max(canvas_.pen().width, MinEraserSide);
    eraseAlong(canvas_, FreeFormPt, to, side, colourOf(pnlFgBgInner->Color()), Picture().height());
    strokeRect_ = strokeRect_.united(showChanges());
    FreeFormPt = to;
}

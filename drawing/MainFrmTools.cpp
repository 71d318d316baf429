// TMainForm: the drawing tools, the pen and brush, and drawing with the mouse.
#include "MainFrm.h"

#include "ToolButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <array>
#include <cstdlib>
#include <stdexcept>

using namespace doodle;

namespace {

constexpr int NoBrushIndex = 7;

// Brush styles in the order the brush style list shows them.
constexpr std::array<BrushStyle, 8> listBrushStyles = {
    BrushStyle::bsSolid,     BrushStyle::bsBDiagonal, BrushStyle::bsFDiagonal,  BrushStyle::bsCross,
    BrushStyle::bsDiagCross, BrushStyle::bsVertical,  BrushStyle::bsHorizontal, BrushStyle::bsClear,
};

// Pen styles in the order the pen style list shows them.
constexpr std::array<PenStyle, 5> listPenStyles = {
    PenStyle::psSolid, PenStyle::psDash, PenStyle::psDot, PenStyle::psDashDot, PenStyle::psDashDotDot,
};

Colour colourOf(const QColor& color) { return static_cast<Colour>(color.rgb() & 0xFFFFFFu); }

}  // namespace

void TMainForm::DrawToolShape(Point A, Point B, PenMode Mode) {
    canvas_.pen().mode = Mode;
    drawToolShape(canvas_, CurrentTool, A, B);
    shapeRect_ = showChanges();
}

void TMainForm::drawBand() {
    DrawToolShape(DragStart, DragEnd, PenMode::pmNotXor);
    bandPen_ = canvas_.pen();
    bandBrush_ = canvas_.brush();
}

void TMainForm::eraseBand() {
    const Pen pen = canvas_.pen();
    const Brush brush = canvas_.brush();
    canvas_.setPen(bandPen_);
    canvas_.setBrush(bandBrush_);
    DrawToolShape(DragStart, DragEnd, PenMode::pmNotXor);
    canvas_.setPen(pen);
    canvas_.setBrush(brush);
}

bool TMainForm::bandOnPicture() const { return SelectionShown || (Dragging && isShapeTool(CurrentTool)); }

Bitmap TMainForm::pictureWithoutBand() {
    commitText();  // what is saved, printed or copied holds the text being typed
    Bitmap copy = Picture();
    if (!bandOnPicture()) return copy;
    // The one routine that removes the band, run on the copy; the canvas goes back to the
    // picture however it leaves.
    struct BackToPicture {
        TMainForm& form;
        ~BackToPicture() { form.canvas_.setBitmap(form.Picture()); }
    } back{*this};
    canvas_.setBitmap(copy);
    eraseBand();
    return copy;
}

Rect TMainForm::showChanges() {
    const Rect changed = canvas_.takeChangedRect();
    imgDrawingPad->changed(changed);
    return changed;
}

void TMainForm::ApplyBrushStyle() {
    const int index = RgGrpFillOptions->currentRow();
    if (index >= 0 && index < static_cast<int>(listBrushStyles.size()))
        canvas_.brush().style = listBrushStyles[static_cast<size_t>(index)];
}

void TMainForm::ApplyToolAttributes() {
    const bool selecting = CurrentTool == TPadTool::ptRectSelect;
    if (selecting) {
        canvas_.pen().style = PenStyle::psDot;
        canvas_.brush().style = BrushStyle::bsClear;
        canvas_.pen().colour = colours::black;
    } else {
        ApplyBrushStyle();
        penStyleClick();
    }
    if (BorderFlag) ApplyBrushStyle();
    if (!selecting && RgGrpFillOptions->currentRow() != NoBrushIndex)
        canvas_.brush().colour = colourOf(pnlFgBgInner->Color());
    if (!selecting) canvas_.pen().colour = colourOf(pnlFgBgBorder->Color());
    applyTextStyle();
}

void TMainForm::imgDrawingPadMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    // The picker only looks at the picture.
    if (CurrentTool == TPadTool::ptColorPicker) return pickColour(Button, {X, Y});
    Modified = true;
    allSelected_ = false;  // a new selection, if any, is the one dragged now
    // A second button pressed during a drag restarts it; its rubber band goes first.
    if (Dragging && isShapeTool(CurrentTool)) eraseBand();
    if (CurrentTool == TPadTool::ptRectSelect) {
        if (SelectionShown) eraseBand();
        SelectionShown = true;
    }
    if (PastePending) CommitPaste();
    Dragging = true;
    DragStart = DragEnd = FreeFormPt = {X, Y};
    bandPen_ = canvas_.pen();
    bandBrush_ = canvas_.brush();
    canvas_.moveTo(X, Y);
    LastClickPt = {X, Y};
    if (isPaintTool(CurrentTool)) paintToolMouseDown(Button, {X, Y});
    showSelectionSize();
}

void TMainForm::imgDrawingPadMouseMove(Qt::KeyboardModifiers, int X, int Y) {
    if (Dragging) {
        if (CurrentTool == TPadTool::ptFreeForm) {
            canvas_.pen().mode = PenMode::pmCopy;
            // The pen already stands at the stroke's last point; moving it there again would
            // restart a dashed pattern on every segment and make short segments look solid.
            if (canvas_.penPos() != FreeFormPt) canvas_.moveTo(FreeFormPt.x, FreeFormPt.y);
            canvas_.lineTo(X, Y);
            strokeRect_ = strokeRect_.united(showChanges());
            FreeFormPt = {X, Y};
        } else if (isPaintTool(CurrentTool)) {
            paintToolMouseMove({X, Y});
        } else {
            eraseBand();
            DragEnd = {X, Y};
            drawBand();
        }
    }
    showSelectionSize();
    stbMain->setPanelText(1, QString("X:%1,Y:%2").arg(X).arg(Y));
}

void TMainForm::imgDrawingPadMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
    if (Dragging && isShapeTool(CurrentTool)) {
        // The last rubber band goes before the final shape, so none of it is left behind
        // when the release point differs from the last move.
        eraseBand();
        DrawToolShape(DragStart, {X, Y}, PenMode::pmCopy);
        recordPictureChange(shapeRect_);  // the final shape is one step
    } else if (Dragging && CurrentTool == TPadTool::ptFreeForm) {
        recordPictureChange(strokeRect_);  // and so is the whole free-hand stroke
    } else if (Dragging && isPaintTool(CurrentTool)) {
        paintToolMouseUp();
    }
    strokeRect_ = {};
    Dragging = false;
}

void TMainForm::chooseTool(TPadTool tool) {
    commitText();
    // The outline is removed while the selection tool is still current, with its own pen.
    if (SelectionShown && tool != TPadTool::ptRectSelect) {
        eraseBand();
        SelectionShown = false;
    }
    CurrentTool = tool;
    ApplyToolAttributes();
    TextToolBar1->setVisible(tool == TPadTool::ptText);
    showChosenTool();
    showSelectionSize();
}

void TMainForm::showChosenTool() {
    if (QAbstractButton* button = toolButtonGroup_->button(static_cast<int>(CurrentTool))) button->setChecked(true);
}

void TMainForm::showSelectionSize() {
    const bool shown = CurrentTool == TPadTool::ptRectSelect && SelectionShown;
    const QString size =
        QString("%1 x %2").arg(std::abs(DragEnd.x - DragStart.x)).arg(std::abs(DragEnd.y - DragStart.y));
    stbMain->setPanelText(2, shown ? size : QString());
}

// The buttons' tags are the tools' ordinals (ToolButtons.h).
void TMainForm::sbLineClick(QObject* Sender) {
    chooseTool(static_cast<TPadTool>(Sender ? Sender->property("tag").toInt() : 0));
}

void TMainForm::sbRectangleClick(QObject* Sender) {
    for (const ToolButtonInfo& info : toolButtons)
        if (info.tool != TPadTool::ptLine && Sender == this->*info.button) chooseTool(info.tool);
}

void TMainForm::cgDrawingColorsChange() {
    pnlFgBgInner->setColor(cgDrawingColors->BackgroundColor());
    pnlFgBgBorder->setColor(cgDrawingColors->ForegroundColor());
    ApplyToolAttributes();
}

void TMainForm::RgGrpFillOptionsClick() {
    BorderFlag = cbxBorder->isChecked();
    ApplyToolAttributes();
}

void TMainForm::penStyleClick() {
    const int index = penStyle->currentRow();
    if (index >= 0 && index < static_cast<int>(listPenStyles.size()))
        canvas_.pen().style = listPenStyles[static_cast<size_t>(index)];
}

void TMainForm::setPenWidthFromEdit() {
    const QString text = Edit1->text();
    bool ok = false;
    const int width = text.trimmed().toInt(&ok);
    if (!ok) throw std::invalid_argument(QString("'%1' is not a valid integer value").arg(text).toStdString());
    if (width >= 0) canvas_.pen().width = width;
}

void TMainForm::Edit1Change() { setPenWidthFromEdit(); }

// TMainForm: the Edit menu, the system clipboard and the paste box floating over the picture.
#include "MainFrm.h"

#include "BusyCursor.h"
#include "Clipboard.h"
#include "PictureFiles.h"

#include <QAction>
#include <QBuffer>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <optional>
#include <cstdlib>

using namespace doodle;

void TMainForm::connectPasteBox() {
    connect(pbPasteBox, &PaintBox::paint, this, guard(&TMainForm::pbPasteBoxPaint));
    connect(pbPasteBox, &PaintBox::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                Guarded([&] { pbPasteBoxMouseDown(button, shift, x, y); });
            });
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Edit1 || event->type() != QEvent::ShortcutOverride) return QMainWindow::eventFilter(watched, event);
    // Taken from the field unaccepted, the key goes on to the window's shortcuts.
    const QKeySequence typed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const QAction* item : {mmiCut, mmiCopy, mmiPaste, mmiSelectAll})
        if (item->isEnabled() && item->shortcuts().contains(typed)) return true;
    return false;
}

void TMainForm::mmiEditClick() {
    const bool selected = CurrentTool == TPadTool::ptRectSelect && DragStart.x != DragEnd.x && DragStart.y != DragEnd.y;
    mmiCut->setEnabled(selected);
    mmiCopy->setEnabled(selected);
}

void TMainForm::mmiCutClick() { CopySelection(true); }

void TMainForm::mmiCopyClick() { CopySelection(false); }

Rect TMainForm::selectionInterior() const {
    // Select All's outline lies on the picture's border pixels, and all of the picture is selected.
    if (allSelected_ && SelectionShown)
        return {0, 0, imgDrawingPad->Picture().width(), imgDrawingPad->Picture().height()};
    const int x0 = std::min(DragStart.x, DragEnd.x), y0 = std::min(DragStart.y, DragEnd.y);
    const int w = std::abs(DragEnd.x - DragStart.x), h = std::abs(DragEnd.y - DragStart.y);
    return {x0 + 1, y0 + 1, x0 + w - 1, y0 + h - 1};
}

void TMainForm::CopySelection(bool Cut) {
    const Rect interior = selectionInterior();
    // A selection one or two pixels across has no interior: the clipboard keeps what it holds.
    if (interior.isEmpty()) return;
    // Taken from beneath the outline: a wide or filled outline reaches into the interior.
    Bitmap part(interior.width(), interior.height());
    Canvas(part).copyRect({0, 0, part.width(), part.height()}, pictureWithoutBand(), interior);
    clipboard::setBitmap(part.toImage());
    if (!Cut) return;
    // The interior is whitened beneath the outline (or a rubber band being dragged), which is
    // then drawn again as it was.
    const bool band = bandOnPicture();
    if (band) eraseBand();
    const Brush brush = canvas_.brush();
    canvas_.setBrush({colours::white, BrushStyle::bsSolid});
    canvas_.fillRect(interior);
    canvas_.setBrush(brush);
    showChanges();
    recordPictureChange(interior);  // while the outline is off the picture
    if (band) eraseBand();
}

namespace {

// Data no image reader could decode goes through the picture readers, so that the message says
// why (the picture's size, the reader's own complaint) instead of blaming the clipboard.
Bitmap decodeUndecoded(const ClipboardPicture& pasted) {
    const std::optional<PictureFormat> format = formatOfMimeType(pasted.undecodedFormat);
    QString reason = QString("cannot read its %1 data").arg(pasted.undecodedFormat);
    if (format) {
        QByteArray bytes = pasted.undecoded;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        try {
            return decodePicture(buffer, *format);
        } catch (const PictureError& error) {
            reason = QString::fromStdString(error.what());
        }
    }
    throw PictureError(QString("The clipboard's picture is too large or damaged: %1").arg(reason));
}

Bitmap pictureOf(const ClipboardPicture& pasted) {
    if (!pasted.image.isNull()) return Bitmap::fromImage(pasted.image);
    if (!pasted.file.isEmpty()) return readPicture(pasted.file);
    return decodeUndecoded(pasted);
}

}  // namespace

void TMainForm::mmiPasteClick() {
    const BusyCursor busy;
    // Everything that can fail happens first, so a failure changes nothing.
    const ClipboardPicture pasted = clipboard::getBitmap();
    Bitmap picture = pictureOf(pasted);
    pbPasteBox->setEnabled(true);
    if (SelectionShown) {
        eraseBand();
        SelectionShown = false;
        Dragging = false;  // a selection drag in progress ends with its outline
    }
    *PasteBitmap = std::move(picture);
    PastePending = true;
    // The box lies on the scrolled contents beside the drawing surface, so its position is a
    // picture point whatever the view shows.
    pbPasteBox->setPictureGeometry(QRect(LastClickPt.x, LastClickPt.y, PasteBitmap->width(), PasteBitmap->height()));
    pbPasteBox->show();
    pbPasteBox->raise();
    pbPasteBox->update();
    scrollToPasteBox();
}

namespace {
// The scroll value at which a view of size view, now at value, shows the span [start, start +
// length): unchanged where it shows all of it already, else the least move that does; a span
// larger than the view is shown from its start.
int scrolledToShow(int value, int view, int start, int length) {
    if (length > view || start < value) return start;
    if (start + length > value + view) return start + length - view;
    return value;
}
}  // namespace

void TMainForm::scrollToPasteBox() {
    // The box may reach beyond the picture; only the part on the scrolled contents can be shown.
    const QRect box = pbPasteBox->geometry() & QRect(QPoint(0, 0), sbxMain->widget()->size());
    const QSize view = sbxMain->viewport()->size();
    QScrollBar* across = sbxMain->horizontalScrollBar();
    QScrollBar* down = sbxMain->verticalScrollBar();
    across->setValue(scrolledToShow(across->value(), view.width(), box.x(), box.width()));
    down->setValue(scrolledToShow(down->value(), view.height(), box.y(), box.height()));
}

void TMainForm::drawPasteBoxOutline() {
    Canvas& canvas = pbPasteBox->canvas();
    canvas.setPen({colours::black, 1, PenStyle::psDot, PenMode::pmNotXor});
    canvas.setBrush({colours::white, BrushStyle::bsClear});
    canvas.rectangle(0, 0, PasteBitmap->width(), PasteBitmap->height());
}

void TMainForm::pbPasteBoxPaint() {
    if (!PastePending) return;
    pbPasteBox->canvas().draw(0, 0, *PasteBitmap);
    drawPasteBoxOutline();
}

void TMainForm::pbPasteBoxMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
    if (Button == Qt::LeftButton) pbPasteBox->update();
}

void TMainForm::CommitPaste() {
    drawPasteBoxOutline();
    // The box lies at a picture point whatever the zoom level.
    const QRect box = pbPasteBox->pictureGeometry();
    canvas_.draw(box.x(), box.y(), *PasteBitmap);
    showChanges();
    recordPictureChange({box.x(), box.y(), box.x() + PasteBitmap->width(), box.y() + PasteBitmap->height()});
    pbPasteBox->hide();
    pbPasteBox->setEnabled(false);
    PastePending = false;
}

void TMainForm::updatePasteItem() { mmiPaste->setEnabled(clipboard::hasBitmap()); }

void TMainForm::WMDrawClipboard() {
    clipboard::SendDrawClipboard(NextViewer);
    Guarded([this] { updatePasteItem(); });
}

void TMainForm::WMChangeCBChain(ClipboardViewer* removed, ClipboardViewer* next) {
    if (removed == NextViewer) NextViewer = next;
    else clipboard::SendChangeCBChain(NextViewer, removed, next);
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Guarded([this] { updatePasteItem(); });
}

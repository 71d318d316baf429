// TMainForm: the text tool. A drag makes the box (a click alone a box of DefaultTextWidth);
// typing goes into it at once, in the border colour, on the inner colour when the tool bar asks
// for a background; the text becomes pixels only inside the box.
#include "MainFrm.h"

#include "NamedControls.h"

#include <QPainter>
#include <QScrollArea>

#include <algorithm>

using namespace doodle;

namespace {
constexpr int DefaultTextWidth = 200;
// A drag narrower than this is taken for a click.
constexpr int MinTextWidth = 8;

QRect boxBetween(Point a, Point b) {
    return QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
}
}  // namespace

void TMainForm::setUpTextTool() {
    TextBox1 = named(new TextBox(sbxMain->widget()), "TextBox1");
    TextBox1->hide();
    TextToolBar1 = new TextToolBar(this);
    TextToolBar1->hide();
    connect(TextBox1, &TextBox::dropRequested, this, [this] { Guarded([this] { dropText(); }); });
    connect(TextToolBar1, &TextToolBar::changed, this, [this] { Guarded([this] { applyTextStyle(); }); });
    connect(TextToolBar1, &TextToolBar::fontDialogRequested, this, [this] { Guarded([this] { textFontDialog(); }); });
    applyTextStyle();
}

void TMainForm::applyTextStyle() {
    if (!TextBox1) return;  // the window is still being made
    TextBox1->setStyle(
        {TextToolBar1->chosenFont(), pnlFgBgBorder->Color(), TextToolBar1->opaque(), pnlFgBgInner->Color()});
}

void TMainForm::textFontDialog() {
    FontDialog1.value = TextToolBar1->chosenFont();
    if (FontDialog1.Execute(this)) TextToolBar1->setChosenFont(FontDialog1.value);
}

// A click outside the box puts the text there into the picture and starts a new box.
void TMainForm::textMouseDown(Point at) {
    commitText();
    TextBox1->setText(QString());
    TextBox1->setDraggedBox(QRect(at.x, at.y, 1, 1));
    TextBox1->setZoom(imgDrawingPad->zoom());
    TextBox1->show();
    TextBox1->raise();
}

void TMainForm::textMouseMove(Point to) {
    DragEnd = to;
    TextBox1->setDraggedBox(boxBetween(DragStart, DragEnd));
}

void TMainForm::textMouseUp() {
    QRect box = boxBetween(DragStart, DragEnd);
    if (box.width() < MinTextWidth) box = QRect(DragStart.x, DragStart.y, DefaultTextWidth, 1);
    TextBox1->setDraggedBox(box);
    textPending_ = true;
    TextBox1->setFocus();
}

void TMainForm::commitText() {
    if (!textPending_) return;
    textPending_ = false;
    TextBox1->hide();
    const QRect box = TextBox1->pictureBox();
    const QRect inPicture = box.intersected(QRect(0, 0, Picture().width(), Picture().height()));
    if (TextBox1->text().isEmpty() || inPicture.isEmpty()) return;
    // The pixels under the box, the text drawn over them, and back into the picture.
    Bitmap& picture = Picture();
    QImage under(inPicture.size(), QImage::Format_RGB32);
    for (int y = 0; y < under.height(); ++y)
        for (int x = 0; x < under.width(); ++x)
            under.setPixel(x, y, picture.pixel(inPicture.x() + x, inPicture.y() + y));
    QPainter(&under).drawImage(box.topLeft() - inPicture.topLeft(),
                               renderText(TextBox1->text(), TextBox1->style(), box.size()));
    for (int y = 0; y < under.height(); ++y)
        for (int x = 0; x < under.width(); ++x)
            picture.setPixel(inPicture.x() + x, inPicture.y() + y, under.pixel(x, y) & 0xFFFFFFu);
    const Rect changed{inPicture.left(), inPicture.top(), inPicture.right() + 1, inPicture.bottom() + 1};
    imgDrawingPad->changed(changed);
    recordPictureChange(changed);
}

void TMainForm::dropText() {
    textPending_ = false;
    TextBox1->hide();
    TextBox1->setText(QString());
}

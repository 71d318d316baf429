/*
 * Collects typed text and shows it wrapped in a box that lies in picture coordinates. Changes of
 * text, style, dragged box or zoom end in place(), which measures the text again, moves the widget
 * and repaints it. Painting enlarges the image from renderText, then adds a dotted border and,
 * with the focus, a caret; neither of these is part of that image.
 */
#include "TextBox.h"

#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace doodle {

namespace {
// Measuring and drawing share these flags; if they differed, the text could wrap to another height
// than the one computed for it.
constexpr int TextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

// Height the text needs at the box's width: at least one line, so the caret has room.
int textHeight(const QString& text, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    const QRect needed = metrics.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), TextFlags, text);
    return std::max(needed.height(), metrics.height());
}
}  // namespace

QImage renderText(const QString& text, const TextStyle& style, QSize box) {
    QImage image(box, QImage::Format_ARGB32_Premultiplied);
    image.fill(style.opaque ? style.background : QColor(Qt::transparent));
    QPainter painter(&image);
    painter.setFont(style.font);
    painter.setPen(style.colour);
    painter.drawText(QRect(QPoint(0, 0), box), TextFlags, text);
    return image;
}

TextBox::TextBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
}

void TextBox::setText(const QString& text) {
    text_ = text;
    place();
}

void TextBox::setStyle(const TextStyle& style) {
    style_ = style;
    place();
}

void TextBox::setDraggedBox(const QRect& box) {
    dragged_ = box;
    place();
}

// The dragged height is a minimum: a box dragged 100 x 10 whose text needs 32 becomes 100 x 32.
// dragged_ itself is kept, so the box shrinks again when text is deleted.
QRect TextBox::pictureBox() const {
    return {dragged_.topLeft(),
            QSize(dragged_.width(), std::max(dragged_.height(), textHeight(text_, style_.font, dragged_.width())))};
}

void TextBox::setZoom(Zoom zoom) {
    zoom_ = zoom;
    place();
}

void TextBox::place() {
    setGeometry(zoom_.toScreen(pictureBox()));
    update();
}

void TextBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = pictureBox();
    // The text as the picture will take it, at the picture's scale, then shown at the zoom level.
    painter.drawImage(rect(), renderText(text_, style_, box.size()));
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!hasFocus()) return;
    // The caret after the last character.
    const QFontMetrics metrics(style_.font);
    // The zero-width space puts a character on the last line even if the text is empty or ends in
    // a line break, so that line counts in the height.
    const QRect all =
        metrics.boundingRect(QRect(0, 0, std::max(box.width(), 1), 1 << 20), TextFlags, text_ + QChar(0x200B));
    const QString lastLine = text_.section('\n', -1);
    const int lineTop = all.bottom() + 1 - metrics.height();
    // The advance since the last line break is folded at the box's width: 250 in a box 100 wide
    // puts the caret at 50.
    const int x = std::min(metrics.horizontalAdvance(lastLine) % std::max(box.width(), 1), box.width() - 1);
    // From here on coordinates are picture pixels; the pen of width 0 still draws a line one
    // screen pixel wide.
    painter.scale(zoom_.scale(), zoom_.scale());
    painter.setPen(QPen(style_.colour, 0));
    painter.drawLine(QPointF(x + 0.5, lineTop), QPointF(x + 0.5, lineTop + metrics.height() - 1));
}

void TextBox::typeKey(int key, const QString& typed) {
    if (key == Qt::Key_Escape) {
        emit dropRequested();
    } else if (key == Qt::Key_Backspace) {
        // Whole graphemes are removed, so a letter followed by a combining accent goes in one
        // press. In an empty text there is no previous boundary, and the negative result leaves it
        // empty.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text_);
        graphemes.setPosition(int(text_.size()));
        const qsizetype previous = graphemes.toPreviousBoundary();
        setText(text_.left(previous < 0 ? 0 : previous));
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        setText(text_ + '\n');
    } else if (!typed.isEmpty() && typed.front().isPrint()) {
        // Control characters, such as Ctrl combinations may produce, are not printable and leave
        // the text unchanged.
        setText(text_ + typed);
    } else if (!typed.isEmpty() && typed.front().isSurrogate()) {  // emoji outside the basic plane
        setText(text_ + typed);
    }
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    typeKey(event->key(), event->text());
    // Accepted even when the key did nothing, so it does not go on to the parent widget.
    event->accept();
}

// Composed input (accents, CJK input methods) arrives here rather than as key presses.
void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text is added; a composition still in progress changes nothing here.
    if (!event->commitString().isEmpty()) setText(text_ + event->commitString());
    event->accept();
}

}  // namespace doodle

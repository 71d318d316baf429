// The text tool's box: text typed into it at once, shown over the drawing surface until it
// becomes pixels of the picture. The box lies in picture coordinates like the paste box and is
// shown at the surface's zoom level; its text wraps at the box's width and the box grows
// downwards to hold it. The caret stands at the end of the text. Keys: text (any script, emoji
// where the font has them), Backspace (one character as the reader sees it), Enter (a new
// line), Esc (asks for the text to be dropped).
#pragma once

#include "Zoom.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

namespace doodle {

struct TextStyle {
    QFont font;
    QColor colour = Qt::black;
    bool opaque = false;  // the background in `background`, else the picture shows through
    QColor background = Qt::white;
};

// The text drawn as it becomes pixels: an image of the box's size, transparent where neither
// text nor an opaque background covers it. Drawn over the picture with the painter's usual
// source-over rule.
QImage renderText(const QString& text, const TextStyle& style, QSize box);

class TextBox : public QWidget {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    const TextStyle& style() const { return style_; }
    void setStyle(const TextStyle& style);
    // The box as dragged, in picture coordinates; the box shown is as high as the text needs
    // if that is more.
    void setDraggedBox(const QRect& box);
    QRect pictureBox() const;
    void setZoom(Zoom zoom);
    // Types as the keyboard would (for the window's own use and for tests).
    void typeKey(int key, const QString& text);

signals:
    void dropRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void place();

    QString text_;
    TextStyle style_;
    QRect dragged_;
    Zoom zoom_;
};

}  // namespace doodle

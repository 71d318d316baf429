// A flat panel with a lowered bevel that shows one colour and remembers it.
#pragma once

#include <QColor>
#include <QFrame>

namespace doodle {

class ColorPanel : public QFrame {
    Q_OBJECT
public:
    explicit ColorPanel(QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    void setColor(const QColor& color);

private:
    QColor color_;
};

}  // namespace doodle

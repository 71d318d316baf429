// A grid of the 16 standard colours, 2 columns by 8 rows (index = row * 2 + column). The left
// mouse button chooses the foreground colour (marked "FG"), the right one the background colour
// (marked "BG"); dragging with a button held moves that button's mark. With the keyboard focus,
// the arrows, Home, End and Space move a focus mark, F makes the focused colour the foreground
// and B the background. A cell's colour may be replaced for the session (custom colours); a
// double-click on a cell asks for one.
#pragma once

#include <QColor>
#include <QWidget>

#include <array>

namespace doodle {

class ColorGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 2;
    static constexpr int Rows = 8;
    static constexpr int Count = Columns * Rows;

    explicit ColorGrid(QWidget* parent = nullptr);

    // The standard colour of a cell; cellColor is what the cell holds now.
    static QColor colorAt(int index);
    QColor cellColor(int index) const;
    // Reported as a change when a mark stands on the cell.
    void setCellColor(int index, const QColor& color);
    int foregroundIndex() const { return foreground_; }
    int backgroundIndex() const { return background_; }
    int focusIndex() const { return focus_; }
    QColor ForegroundColor() const { return cellColor(foreground_); }
    QColor BackgroundColor() const { return cellColor(background_); }
    void setForegroundIndex(int index);
    void setBackgroundIndex(int index);
    // The cell under a point of the widget, or -1 outside the cells.
    int indexAt(QPoint point) const;
    QRect cellRect(int index) const;

signals:
    // The foreground or the background selection changed.
    void changed();
    void cellDoubleClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void chooseAt(QPoint point, Qt::MouseButtons buttons);
    void moveMark(int& mark, int index);
    void moveFocus(int index);

    int foreground_ = 1;
    int background_ = 0;
    int focus_ = 0;
    std::array<QColor, Count> cells_;
};

}  // namespace doodle

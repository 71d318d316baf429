// An up-down pair of arrow buttons attached to a line edit. A step starts from the number the
// edit shows (so typed values are followed), stays within Min..Max without wrapping, and writes
// the new position back into the edit as plain decimal digits. The edit's Up and Down keys step
// it too.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace doodle {

class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    void setAssociate(QLineEdit* edit);
    void setRange(int minimum, int maximum);
    void setPosition(int position);
    int Min() const { return min_; }
    int Max() const { return max_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    // One step up (+1) or down (-1), as a click on an arrow does.
    void step(int direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* associate_ = nullptr;
    QToolButton* up_;
    QToolButton* down_;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

}  // namespace doodle

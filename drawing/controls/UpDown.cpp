/*
 * Steps a bounded integer shown in a line edit. Arrow clicks and the edit's Up and Down keys both
 * go through step(), which ends in setPosition(), the place where the number is clamped and
 * written back. The edit is only pointed to, not owned, and its keys arrive through an event
 * filter.
 */
#include "UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace doodle {

UpDown::UpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setAutoRepeat(true);
    down_->setAutoRepeat(true);
    up_->setFocusPolicy(Qt::NoFocus);
    down_->setFocusPolicy(Qt::NoFocus);
    connect(up_, &QToolButton::clicked, this, [this] { step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::setAssociate(QLineEdit* edit) {
    if (associate_) associate_->removeEventFilter(this);
    associate_ = edit;
    if (associate_) associate_->installEventFilter(this);
}

void UpDown::setRange(int minimum, int maximum) {
    min_ = minimum;
    // A maximum below the minimum collapses the range to the minimum, since std::clamp needs
    // ordered bounds. The edit's text stays as it is until the next setPosition() or step().
    max_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, min_, max_);
}

void UpDown::setPosition(int position) {
    position_ = std::clamp(position, min_, max_);
    if (associate_) associate_->setText(QString::number(position_));
}

void UpDown::step(int direction) {
    if (associate_) {
        bool ok = false;
        const int shown = associate_->text().trimmed().toInt(&ok);
        // The typed number is clamped before the step: with 0 to 100, a typed 250 steps down to
        // 99. Text that is no number leaves the last position as the start.
        if (ok) position_ = std::clamp(shown, min_, max_);
    }
    setPosition(position_ + direction);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == associate_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? +1 : -1);
            // Returning true keeps the key from the edit itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
    down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace doodle

/*
 * Turns item clicks into Click and compares the current row around the base key handling, so keys
 * that leave the row unchanged raise nothing.
 */
#include "ListBox.h"

#include <QKeyEvent>

namespace doodle {

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemClicked, this, &ListBox::Click);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before) emit Click();
}

}  // namespace doodle

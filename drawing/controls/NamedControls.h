// Building a window's controls: each control carries its name as objectName, so the window's
// code and the tests find it by the name the form gives it.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace doodle {

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// A label sized to its text with its top-left corner at (x, y) of parent.
QLabel* placedLabel(QWidget* parent, const char* name, const QString& text, int x, int y);

}  // namespace doodle

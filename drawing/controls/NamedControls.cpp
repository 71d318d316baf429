/*
 * Builds a label that its parent owns and deletes; with a null parent the caller owns it.
 */
#include "NamedControls.h"

#include <QLabel>

namespace doodle {

QLabel* placedLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = named(new QLabel(text, parent), name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

}  // namespace doodle

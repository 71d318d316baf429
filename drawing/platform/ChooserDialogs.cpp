/*
 * One Execute serves both dialogs: the type of value picks the choose overload, unless a script is
 * set and answers instead.
 */
#include "ChooserDialogs.h"

#include <QColorDialog>
#include <QFontDialog>

namespace doodle {

namespace {
bool choose(QColor& value, QWidget* parent) {
    const QColor chosen = QColorDialog::getColor(value, parent);
    // Cancelling gives an invalid colour, and value then keeps what it had.
    if (chosen.isValid()) value = chosen;
    return chosen.isValid();
}

bool choose(QFont& value, QWidget* parent) {
    bool confirmed = false;
    const QFont chosen = QFontDialog::getFont(&confirmed, value, parent);
    if (confirmed) value = chosen;
    return confirmed;
}
}  // namespace

template <class Value>
bool ChooserDialog<Value>::Execute(QWidget* parent) {
    return script_ ? script_(value) : choose(value, parent);
}

// Execute's body is visible only here, so both forms are instantiated here.
template class ChooserDialog<QColor>;
template class ChooserDialog<QFont>;

}  // namespace doodle

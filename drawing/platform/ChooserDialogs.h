// The standard colour and font dialogs. Each shows the real Qt dialog unless a test has given
// it a script, which then answers in the dialog's place.
#pragma once

#include <QColor>
#include <QFont>

#include <functional>

class QWidget;

namespace doodle {

// Execute starts from Value and, when the user confirms, leaves the chosen value in it.
template <class Value>
class ChooserDialog {
public:
    using Script = std::function<bool(Value&)>;
    Value value;
    bool Execute(QWidget* parent);
    void setScript(Script script) { script_ = std::move(script); }

private:
    Script script_;
};

using ColorDialog = ChooserDialog<QColor>;
using FontDialog = ChooserDialog<QFont>;

}  // namespace doodle

// The Image menu's dialogs: Attributes, Stretch/Skew and Flip/Rotate. Each shows a real Qt
// dialog unless a test has given it a script, which then answers in the dialog's place. Their
// fields hold what the dialog shows when it opens and what the user chose after it was
// confirmed; the window checks the values.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace doodle {

template <typename Dialog>
class ScriptedDialog {
public:
    // Answers in the dialog's place: may change its fields, returns whether the user confirmed.
    using Script = std::function<bool(Dialog&)>;
    void setScript(Script script) { script_ = std::move(script); }
    bool Execute(QWidget* parent) {
        Dialog& self = static_cast<Dialog&>(*this);
        return script_ ? script_(self) : self.show(parent);
    }

private:
    Script script_;
};

// The picture's width and height in pixels, as typed.
class AttributesDialog : public ScriptedDialog<AttributesDialog> {
public:
    QString WidthText;
    QString HeightText;
    bool show(QWidget* parent);
};

class StretchSkewDialog : public ScriptedDialog<StretchSkewDialog> {
public:
    static constexpr int MAX_STRETCH_PERCENT = 1000;
    int HorizontalStretch = 100;  // percent
    int VerticalStretch = 100;
    bool Smooth = true;      // else nearest neighbour
    int HorizontalSkew = 0;  // degrees, -89 to 89
    int VerticalSkew = 0;
    bool show(QWidget* parent);
};

class FlipRotateDialog : public ScriptedDialog<FlipRotateDialog> {
public:
    enum class Choice { FlipHorizontal, FlipVertical, Rotate90, Rotate180, Rotate270 };
    Choice Chosen = Choice::FlipHorizontal;
    bool show(QWidget* parent);
};

}  // namespace doodle

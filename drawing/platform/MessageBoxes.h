// The confirmation box and the application's error box. Both show real Qt message boxes unless
// a test has given them a script, which answers or records in their place.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace doodle {

// A question with the buttons "&Yes", "&No" and "Cancel"; Escape and closing the box mean Cancel.
class ConfirmBox {
public:
    enum class Answer { Yes, No, Cancel };
    using Script = std::function<Answer(const QString& caption, const QString& text)>;

    Answer ask(QWidget* parent, const QString& caption, const QString& text);
    void setScript(Script script) { script_ = std::move(script); }

private:
    Script script_;
};

// Where every failure a handler raises is shown; there is one per application.
class ErrorBox {
public:
    using Script = std::function<void(const QString& text)>;

    static void show(const QString& text);
    // Replaces the message box for the program's run (or for a test); an empty script restores it.
    static void setScript(Script script);
};

}  // namespace doodle

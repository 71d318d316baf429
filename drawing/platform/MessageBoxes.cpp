#include "MessageBoxes.h"

#include "WindowBorders.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace doodle {

ConfirmBox::Answer ConfirmBox::ask(QWidget* parent, const QString& caption, const QString& text) {
    if (script_) return script_(caption, text);
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent, DialogBorder);
    QPushButton* yes = box.addButton("&Yes", QMessageBox::YesRole);
    QPushButton* no = box.addButton("&No", QMessageBox::NoRole);
    QPushButton* cancel = box.addButton("Cancel", QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    // Escape and the title bar's close button both leave clickedButton() as the escape button.
    if (box.clickedButton() == yes) return Answer::Yes;
    if (box.clickedButton() == no) return Answer::No;
    return Answer::Cancel;
}

namespace {
ErrorBox::Script& errorScript() {
    // Created empty on first use, so it is ready however early setScript is called.
    static ErrorBox::Script script;
    return script;
}
}  // namespace

void ErrorBox::show(const QString& text) {
    if (errorScript()) {
        errorScript()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow(), DialogBorder);
    box.exec();
}

void ErrorBox::setScript(Script script) { errorScript() = std::move(script); }

}  // namespace doodle

// The file and print dialogs the window uses. Each shows the real Qt dialog unless a test has
// given it a script, which then answers in the dialog's place so every handler runs headless.
#pragma once

#include "Printer.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace doodle {

// An open or save dialog: its settings, and the chosen path after a confirmed Execute.
class FileDialog {
public:
    enum class Kind { Open, Save };
    // Answers in the dialog's place: may set FileName, returns whether the user confirmed.
    using Script = std::function<bool(FileDialog&)>;

    explicit FileDialog(Kind kind) : kind_(kind) {}

    QString Filter;  // "Description|patterns|Description|patterns|..."
    // Added, with its dot, to a chosen name that has no extension. A save dialog adds the chosen
    // type's own extension instead where the type names one ("bmp" for "*.bmp").
    QString DefaultExt;
    QString FileName;     // the chosen path
    int FilterIndex = 1;  // 1-based, as the filter text lists the entries

    bool Execute(QWidget* parent);
    void setScript(Script script) { script_ = std::move(script); }
    int executeCount() const { return executeCount_; }

private:
    Kind kind_;
    Script script_;
    int executeCount_ = 0;
};

// The print dialog: whether the user confirmed printing. The printer chosen in it, with its
// settings, is the one the next job runs on, and stays chosen for the dialog's next showing.
class PrintDialog {
public:
    // Answers in the dialog's place: may set up the printer, returns whether the user confirmed.
    using Script = std::function<bool(QPrinter&)>;

    PrintDialog();
    ~PrintDialog();

    bool Execute(QWidget* parent);
    void setScript(Script script) { script_ = std::move(script); }
    // Made on first use: setting up a printer asks the print system, which start-up need not wait for.
    Printer& printer();
    // Another printer in place of the current one (a test's, for example).
    void setPrinter(std::unique_ptr<Printer> printer) { printer_ = std::move(printer); }

private:
    Script script_;
    std::unique_ptr<Printer> printer_;
};

// "Jpeg files (*.jpg;*.jpeg)|*.jpg;*.jpeg|..." as Qt name filters ("Jpeg files (*.jpg *.jpeg)", ...).
QStringList qtNameFilters(const QString& filter);

// The extension the filter's entry at index (1-based) stands for: that of its first pattern
// ("jpg" for "*.jpg;*.jpeg"); empty where the entry takes any name ("*.*") or does not exist.
QString filterExtension(const QString& filter, int index);

// name with ".ext" appended when its file part has no extension and ext is not empty.
QString withDefaultExtension(const QString& name, const QString& ext);

}  // namespace doodle

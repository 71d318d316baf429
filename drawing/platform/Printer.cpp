/*
 * Runs one print job at a time: BeginDoc checks the target and opens the job, StretchDraw queues
 * pictures in memory, and EndDoc replays them in order through a QPainter. The printing_ flag
 * enforces that order by throwing PrintError on a call out of turn, while Abort outside a job does
 * nothing.
 */
#include "Printer.h"

#include <QFile>
#include <QPainter>

namespace doodle {

Printer::Printer() = default;

Printer::~Printer() { Printer::Abort(); }

QString Printer::name() const {
    if (!printer_.outputFileName().isEmpty()) return printer_.outputFileName();
    return printer_.printerName().isEmpty() ? QStringLiteral("the default printer") : printer_.printerName();
}

void Printer::removeOutputFile() {
    if (!printer_.outputFileName().isEmpty()) QFile::remove(printer_.outputFileName());
}

void Printer::BeginDoc() {
    if (Printing()) throw PrintError("Printing in progress");
    const QString file = printer_.outputFileName();
    // What can be known before the page is drawn: a printer to print on, a file to print to.
    bool ready = printer_.isValid();
    if (ready && !file.isEmpty()) {
        QFile output(file);
        // Opening for writing creates or empties the file, so its old content is gone once a job
        // starts.
        ready = output.open(QIODevice::WriteOnly);
    }
    if (!ready) throw PrintError(QString("Cannot start printing on %1").arg(name()));
    page_.clear();
    printing_ = true;
}

void Printer::StretchDraw(const QRect& target, const QImage& picture) {
    if (!Printing()) throw PrintError("Printer is not currently printing");
    page_.emplace_back(target, picture);
}

void Printer::EndDoc() {
    if (!Printing()) throw PrintError("Printer is not currently printing");
    // The job is closed before painting starts, so an error thrown below leaves printing_ false
    // and BeginDoc can be called again.
    const auto page = std::move(page_);
    page_.clear();
    printing_ = false;
    QPainter painter;
    if (!painter.begin(&printer_)) {
        removeOutputFile();
        throw PrintError(QString("Cannot start printing on %1").arg(name()));
    }
    for (const auto& [target, picture] : page) painter.drawImage(target, picture);
    if (!painter.end()) throw PrintError(QString("Cannot finish printing on %1").arg(name()));
}

void Printer::Abort() {
    if (!Printing()) return;
    page_.clear();
    printing_ = false;
    removeOutputFile();
}

}  // namespace doodle

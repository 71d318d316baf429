#include "Printer.h"

#include <QFile>

namespace doodle {

namespace {
QString printerName(const QPrinter& printer) {
    if (!printer.outputFileName().isEmpty()) return printer.outputFileName();
    return printer.printerName().isEmpty() ? QStringLiteral("the default printer") : printer.printerName();
}
}  // namespace

Printer::Printer() = default;

Printer::~Printer() {
    if (Printing()) Abort();
}

void Printer::BeginDoc() {
    if (Printing()) throw PrintError("Printing in progress");
    if (!printer_.isValid()) throw PrintError("There is no default printer currently selected");
    if (!painter_.begin(&printer_)) throw PrintError(QString("Cannot start printing on %1").arg(printerName(printer_)));
}

void Printer::StretchDraw(const QRect& target, const QImage& picture) {
    if (!Printing()) throw PrintError("Printer is not currently printing");
    painter_.drawImage(target, picture);
}

void Printer::EndDoc() {
    if (!Printing()) throw PrintError("Printer is not currently printing");
    if (!painter_.end()) throw PrintError(QString("Cannot finish printing on %1").arg(printerName(printer_)));
}

void Printer::Abort() {
    if (!Printing()) return;
    printer_.abort();
    painter_.end();
    if (!printer_.outputFileName().isEmpty()) QFile::remove(printer_.outputFileName());
}

}  // namespace doodle

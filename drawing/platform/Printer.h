// The printer a print job runs on: the QPrinter the print dialog set up (a CUPS queue or a
// PDF file), with the steps of one job. Each failing step throws PrintError with its reason.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRect>
#include <QString>

#include <stdexcept>
#include <string>

namespace doodle {

class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class Printer {
public:
    Printer();
    virtual ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The printer and its settings, as the print dialog leaves them.
    QPrinter& device() { return printer_; }
    bool Printing() const { return painter_.isActive(); }

    // Starts a job: its one page is open for drawing.
    virtual void BeginDoc();
    // Draws all of picture stretched to target, in the printer's device units.
    virtual void StretchDraw(const QRect& target, const QImage& picture);
    // Ends the job: the page goes to the printer.
    virtual void EndDoc();
    // Drops the job: nothing more reaches the printer, and a job printed to a file leaves none.
    virtual void Abort();

private:
    QPrinter printer_{QPrinter::HighResolution};
    QPainter painter_;
};

}  // namespace doodle

// The printer a print job runs on: the QPrinter the print dialog set up (a CUPS queue or a
// PDF file), with the steps of one job. Each failing step throws PrintError with its reason.
//
// The page is recorded while the job runs and goes to the printer only when the job ends:
// Qt cannot take back from a CUPS queue what it has begun to send, so this is how an aborted
// job sends nothing at all.
#pragma once

#include <QImage>
#include <QPrinter>
#include <QRect>
#include <QString>

#include <stdexcept>
#include <utility>
#include <vector>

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
    bool Printing() const { return printing_; }

    // Starts a job on a printer that can take one: its one page is open for drawing.
    virtual void BeginDoc();
    // Draws all of picture stretched to target, in the printer's device units.
    virtual void StretchDraw(const QRect& target, const QImage& picture);
    // Ends the job: the page goes to the printer.
    virtual void EndDoc();
    // Drops the job: nothing of it reaches the printer, and a job printed to a file leaves none.
    virtual void Abort();

private:
    QString name() const;
    void removeOutputFile();

    QPrinter printer_{QPrinter::HighResolution};
    bool printing_ = false;
    // The page so far: pictures and where they go.
    std::vector<std::pair<QRect, QImage>> page_;
};

}  // namespace doodle

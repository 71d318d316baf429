// TMainForm: printing the picture on one page, and the program group asked of the shell's
// program manager at every start.
#include "MainFrm.h"

#include "BusyCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QRect>

using namespace doodle;

void TMainForm::Print1Click() {
    // In the printer's device units: seven of them for every pixel of the drawing surface.
    const QRect target(200, 200, 7 * imgDrawingPad->width(), 7 * imgDrawingPad->height());
    if (!PrintDialog1.Execute(this)) return;
    Printer& printer = PrintDialog1.printer();
    const BusyCursor busy;
    try {
        printer.BeginDoc();
        printer.StretchDraw(target, PictureForSaving());  // what the file gets: no band, no outline
        printer.EndDoc();
    } catch (...) {
        printer.Abort();
        throw;
    }
}

void TMainForm::RegisterProgramGroup() {
    DdeClientConv1.DdeService = "ProgMan";
    DdeClientConv1.DdeTopic = QString();
    DdeClientConv1.ServiceApplication = "ProgMan.exe";
    DdeClientConv1.ConnectMode = DdeClientConv::TDataMode::ddeAutomatic;
    DdeClientConv1.OpenLink();

    const QByteArray group = QString::asprintf("[CreateGroup(%s)]", "Doodlebox").toUtf8() + "\r\n";
    DdeClientConv1.OpenLink();
    DdeClientConv1.ExecuteMacro(group, false);

    const QByteArray path = QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toUtf8();
    const QByteArray item = QString::asprintf("[AddItem(\"%s\",%s)]", path.constData(), "Doodlebox").toUtf8() + "\r\n";
    DdeClientConv1.OpenLink();
    DdeClientConv1.ExecuteMacro(item, false);
}

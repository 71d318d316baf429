// Doodlebox: the program entry. The first window created is the main window; closing it ends
// the program (the About dialog belongs to it and does not keep the program running).
#include "MainFrm.h"
#include "Unit1.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("Doodlebox");

    TMainForm mainForm;
    MainForm = &mainForm;
    TAboutBox aboutBox(&mainForm);
    AboutBox = &aboutBox;

    mainForm.show();
    const QStringList arguments = application.arguments();
    if (arguments.size() > 1) mainForm.OpenAtStart(arguments.at(1));

    const int result = application.exec();
    AboutBox = nullptr;
    MainForm = nullptr;
    return result;
}

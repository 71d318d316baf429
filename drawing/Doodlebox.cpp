// Doodlebox: the program entry. The first window created is the main window; closing it ends
// the program (the About dialog belongs to it and does not keep the program running).
#include "MainFrm.h"
#include "Unit1.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display Qt would abort with advice that does not help; say what is missing.
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM")) {
        std::fputs("Doodlebox needs a graphical display (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "xvfb-run gives it a virtual one: xvfb-run doodlebox\n",
                   stderr);
        return EXIT_FAILURE;
    }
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

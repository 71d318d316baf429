// Doodlebox: the program entry. The first window created is the main window; closing it ends
// the program (the About dialog belongs to it and does not keep the program running).
#include "FileNames.h"
#include "MainFrm.h"
#include "PictureFiles.h"
#include "Unit1.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// doodlebox --save-copy-as COPY PICTURE: the picture read and written as saving from the
// window would, without a window; for scripts and for checking an installed program.
int saveCopyUsage() {
    std::fputs("Usage: doodlebox --save-copy-as COPY PICTURE\n", stderr);
    return EXIT_FAILURE;
}

int saveCopy(int argc, char** argv) {
    if (argc != 4) return saveCopyUsage();
    if (!isSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 4) return saveCopyUsage();  // a name Qt took for one of its options
    // Qt has taken its own options out of argv; names keep their bytes (FileNames.h).
    try {
        doodle::writePicture(doodle::readPicture(doodle::decodeFileName(argv[3])).toImage(),
                             doodle::decodeFileName(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "doodlebox: %s\n", e.what());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--save-copy-as") return saveCopy(argc, argv);
    // Without a display Qt would abort with advice that does not help; say what is missing.
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM")) {
        std::fputs(
            "Doodlebox needs a graphical display (DISPLAY and WAYLAND_DISPLAY are not set); "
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
    // Qt has taken its own options out of argv; the name keeps its bytes (FileNames.h).
    if (argc > 1) mainForm.OpenAtStart(doodle::decodeFileName(argv[1]));

    const int result = application.exec();
    AboutBox = nullptr;
    MainForm = nullptr;
    return result;
}

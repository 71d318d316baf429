// Entry of the tests on a real X server: starts a private Xvfb and runs every test there on Qt's
// xcb platform, with the other programs (xclip, xdotool, xprop) as a user's session has them.
#include "virtual_display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// On a real display Qt also talks to the session bus and the font configuration, whose
// libraries keep memory until the process ends; the leak check in the sanitizer build is about
// our code, so those two are left out of it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    QTemporaryDir folder;
    if (!folder.isValid()) return 2;
    VirtualDisplay display(folder.path().toStdString());
    if (!display.ok()) {
        std::fprintf(stderr, "real_x11_test: %s\n", display.error().c_str());
        return 1;
    }
    setenv("DISPLAY", display.display().c_str(), 1);
    setenv("XAUTHORITY", display.authority().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    // The window registers its program group: into the temporary folder, not the home folder.
    setenv("XDG_DATA_HOME", (folder.path() + "/data").toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (folder.path() + "/config").toLocal8Bit().constData(), 1);
    int result = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}

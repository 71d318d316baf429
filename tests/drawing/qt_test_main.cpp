// Test entry for the drawing program's tests: a real QApplication on the offscreen platform.
// Every window registers its program group at start-up: the menu files go to a temporary
// folder, never into the home folder of whoever runs the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir xdg;
    if (!xdg.isValid()) return 2;
    qputenv("XDG_DATA_HOME", xdg.filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", xdg.filePath("config").toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

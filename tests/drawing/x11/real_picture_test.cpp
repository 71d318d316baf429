// The picture operations in the real program on a real X server: xdotool types the shortcuts
// as a user would (select all, crop, rotate through the real Flip/Rotate dialog, save), and the
// saved file holds the turned picture.
#include "PictureFiles.h"
#include "Rotate.h"

#include "real_window_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

using doodle::Bitmap;

Bitmap pattern(int width, int height) {
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.setPixel(x, y, doodle::rgb(std::uint8_t(x * 4), std::uint8_t(y * 6), std::uint8_t(x ^ y)));
    return b;
}

class RealPictureTest : public RealWindowTest {
protected:
    void SetUp() override {
        RealWindowTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), WaitMs));
    }

    // Types keys (xdotool's names) into the main window, as a user's keyboard does. Without a
    // window manager nobody gives the focus back when a dialog closes: xdotool gives it first.
    void type(const QStringList& keys) {
        QProcess xdotool;
        const QString window = QString::number(form->winId());
        xdotool.start("xdotool", QStringList{"windowfocus", "--sync", window, "key", "--delay", "50"} + keys);
        ASSERT_TRUE(xdotool.waitForStarted(WaitMs)) << "xdotool: " << xdotool.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, WaitMs));
        EXPECT_EQ(xdotool.exitCode(), 0);
    }

    // Answers the next modal dialog with keys once it has the focus; a dialog still open after
    // the wait is closed, so a failure cannot hang the test.
    void answerDialogWith(const QStringList& keys) {
        auto* watch = new QTimer(form.get());
        watch->setInterval(50);
        auto answered = std::make_shared<bool>(false);
        QObject::connect(watch, &QTimer::timeout, watch, [watch, keys, answered] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isActiveWindow() || *answered) return;
            *answered = true;
            // The keyboard focus goes to the dialog's window first, as a window manager gives it.
            const QString window = QString::number(dialog->winId());
            QProcess::startDetached("xdotool",
                                    QStringList{"windowfocus", "--sync", window, "key", "--delay", "50"} + keys);
            QTimer::singleShot(WaitMs, watch, [] {
                if (QWidget* still = QApplication::activeModalWidget()) still->close();
            });
        });
        watch->start();
    }

    QTemporaryDir dir;
};

TEST_F(RealPictureTest, SelectAllCropAndRotateByShortcutsAndTheSavedFileIsTurned) {
    const Bitmap original = pattern(50, 30);
    const QString path = dir.filePath("picture.bmp");
    ASSERT_TRUE(original.toImage().save(path, "BMP"));
    form->OpenAtStart(path);
    ASSERT_EQ(form->Picture(), original);

    // Ctrl+A reaches Select All also from the pen width field, as Ctrl+X, C and V do.
    form->Edit1->setFocus();
    type({"ctrl+a"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->SelectionShown; }, WaitMs));
    type({"ctrl+shift+x"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->SelectionShown; }, WaitMs));
    EXPECT_EQ(form->Picture(), original);  // the whole picture was the selection
    EXPECT_EQ(form->Edit1->text(), "1");

    answerDialogWith({"Down", "Down", "Return"});
    type({"ctrl+r"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Picture().width() == 30; }, WaitMs)) << "not rotated";
    type({"ctrl+s"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Modified; }, WaitMs)) << "not saved";
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(doodle::readPicture(path), doodle::rotated(original, doodle::Rotation::by90));
}

}  // namespace

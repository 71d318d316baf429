// Keys typed on a real X server (by xdotool, through the server's test extension, as a user's
// keyboard sends them) while the pen width field has the focus: the Edit menu's Ctrl+X, Ctrl+C
// and Ctrl+V reach their items while these are enabled, before the field's own clipboard keys;
// with the items disabled the field has them; Ctrl+Z is always the field's undo.
#include "real_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QToolButton>

namespace {

using doodle::Bitmap;

class RealKeyboardTest : public RealWindowTest {
protected:
    void SetUp() override {
        RealWindowTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), WaitMs));
        Bitmap picture(1024, 768);
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                picture.setPixel(x, y, static_cast<doodle::Colour>((x * 5) << 8 | (y & 0xFF)));
        form->imgDrawingPad->setPicture(picture);
    }
    // The keys go to whichever window has the X input focus, as from the keyboard.
    void typeKeys(const QString& keys) {
        QProcess xdotool;
        xdotool.start("xdotool", {"key", keys});
        ASSERT_TRUE(xdotool.waitForStarted(WaitMs)) << "xdotool: " << xdotool.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, WaitMs));
        ASSERT_EQ(xdotool.exitCode(), 0);
    }
    // The field with the focus and its text selected, ready for a key.
    void focusField(const QString& text) {
        form->Edit1->setText(text);
        form->Edit1->setFocus();
        form->Edit1->selectAll();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->Edit1->hasFocus(); }, WaitMs));
    }
    void select(QPoint from, QPoint to) {
        form->sbRectSelect->click();
        QTest::mousePress(form->imgDrawingPad, Qt::LeftButton, {}, from);
        QTest::mouseMove(form->imgDrawingPad, to);
        QTest::mouseRelease(form->imgDrawingPad, Qt::LeftButton, {}, to);
    }

    QClipboard& board() { return *QGuiApplication::clipboard(); }
};

TEST_F(RealKeyboardTest, EnabledEditItemsTakeTheirKeysFromThePenWidthField) {
    select({20, 30}, {120, 90});
    const Bitmap before = form->Picture();
    board().setText("something else");
    focusField("7");
    typeKeys("ctrl+c");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !board().image().isNull(); }, WaitMs))
        << "Ctrl+C did not copy the selection";
    EXPECT_EQ(Bitmap::fromImage(board().image()).width(), 98);
    EXPECT_EQ(form->Picture(), before);

    typeKeys("ctrl+x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Picture().pixel(50, 50) == doodle::colours::white; }, WaitMs))
        << "Ctrl+X did not cut the selection";
    EXPECT_EQ(form->Edit1->text(), "7");

    ASSERT_TRUE(QTest::qWaitFor([&] { return form->mmiPaste->isEnabled(); }, WaitMs));
    typeKeys("ctrl+v");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PastePending; }, WaitMs)) << "Ctrl+V did not paste";
    EXPECT_EQ(form->Edit1->text(), "7");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(RealKeyboardTest, DisabledEditItemsLeaveTheKeysToTheFieldAndCtrlZIsAlwaysItsUndo) {
    select({20, 30}, {120, 90});
    form->sbLine->click();
    form->mmiEdit->trigger();  // the line tool: Cut and Copy disabled
    ASSERT_FALSE(form->mmiCopy->isEnabled());
    QTest::mousePress(form->imgDrawingPad, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseMove(form->imgDrawingPad, QPoint(400, 350));
    QTest::mouseRelease(form->imgDrawingPad, Qt::LeftButton, {}, QPoint(400, 350));
    const Bitmap drawn = form->Picture();
    ASSERT_EQ(form->History().undoCount(), 1u);

    focusField("42");
    typeKeys("ctrl+c");
    ASSERT_TRUE(QTest::qWaitFor([&] { return board().text() == "42"; }, WaitMs)) << "the field did not copy its text";
    typeKeys("ctrl+x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Edit1->text().isEmpty(); }, WaitMs)) << "the field did not cut";
    typeKeys("ctrl+z");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Edit1->text() == "42"; }, WaitMs)) << "the field did not undo";
    EXPECT_EQ(form->Picture(), drawn) << "Ctrl+Z in the field undid a drawing step";
    EXPECT_EQ(form->History().undoCount(), 1u);
    // The field's Cut reported the emptied text as no integer; nothing else went wrong.
    EXPECT_EQ(errors, QStringList{"'' is not a valid integer value"});
}

}  // namespace

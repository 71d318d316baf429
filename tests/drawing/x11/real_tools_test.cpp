// Zoom, flood fill and text driven on a real X server by xdotool, as a user's mouse and keyboard
// send them: a drag at 800 % saves the pixels the same drag draws at 100 %, a click at 800 %
// fills the surface under it, and typed text lands inside its box.
#include "real_window_fixture.h"

#include "PadTools.h"

#include <QAction>
#include <QFileInfo>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using doodle::Bitmap;
using doodle::Zoom;

// Drives a shown main window through xdotool, so each mouse or key event travels through the X
// server before Qt delivers it. SetUp makes the window active first, since keys go to whichever
// window has the focus. The helpers turn picture pixels into screen points and send the input; as
// it arrives asynchronously, the tests then wait on the form's state before they compare pixels.
class RealToolsTest : public RealWindowTest {
protected:
    void SetUp() override {
        RealWindowTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), WaitMs));
    }
    // Waits in Qt's event loop rather than blocking on the process, so the window goes on handling
    // events while xdotool runs. A failed ASSERT leaves only this helper; the calling test carries
    // on.
    void xdotool(const QStringList& arguments) {
        QProcess process;
        process.start("xdotool", arguments);
        ASSERT_TRUE(process.waitForStarted(WaitMs)) << "xdotool: " << process.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, WaitMs));
        ASSERT_EQ(process.exitCode(), 0) << arguments.join(' ').toStdString();
    }
    // The screen point inside picture pixel p at the current zoom level (the view at its top-left).
    QStringList at(QPoint p) const {
        const Zoom z = form->imgDrawingPad->zoom();
        // Aims at the middle of an enlarged pixel: at 8:1 the offset is 4 of its 8 screen pixels.
        // At 100 % or below it is 0.
        const int inside = z.num > z.den ? z.num / 2 : 0;
        const QPoint global =
            form->imgDrawingPad->mapToGlobal(QPoint(z.toScreen(p.x()) + inside, z.toScreen(p.y()) + inside));
        return {QString::number(global.x()), QString::number(global.y())};
    }
    // Press, move and release go in a single xdotool run, so the button is not left down between
    // two processes.
    void dragOnPicture(QPoint from, QPoint to) {
        xdotool(QStringList{"mousemove"} + at(from) + QStringList{"mousedown", "1", "mousemove"} + at(to) +
                QStringList{"mousemove"} + at(to) + QStringList{"mouseup", "1"});
    }
    void click(QWidget* widget) {
        const QPoint global = widget->mapToGlobal(widget->rect().center());
        xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
    }
    // Ctrl+= steps up a level: 1, 2, 3, 4, 6, 8.
    void zoomTo800() {
        for (int i = 0; i < 5; ++i) xdotool({"key", "ctrl+equal"});
        // The key presses are handled some time after xdotool ends, so the level is awaited before
        // the scroll bars are moved.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->imgDrawingPad->zoom() == Zoom{8, 1}; }, WaitMs));
        form->sbxMain->horizontalScrollBar()->setValue(0);
        form->sbxMain->verticalScrollBar()->setValue(0);
        QTest::qWait(50);
    }
    bool pictureSettles(const std::function<bool()>& done) { return QTest::qWaitFor(done, WaitMs); }
};

TEST_F(RealToolsTest, DragAt800PercentSavesThePixelsOfTheSameDragAt100) {
    zoomTo800();
    dragOnPicture({10, 12}, {50, 37});
    Bitmap expected(1024, 768);
    doodle::Canvas canvas(expected);
    canvas.setPen({doodle::colours::blue, 1, doodle::PenStyle::psSolid, doodle::PenMode::pmCopy});
    doodle::drawToolShape(canvas, TPadTool::ptLine, {10, 12}, {50, 37});
    // The match needs the form to start with a blank 1024 x 768 picture and this blue one-pixel
    // pen. Waiting for Dragging to clear makes sure the release has been handled too.
    ASSERT_TRUE(pictureSettles([&] { return !form->Dragging && form->Picture() == expected; }))
        << "the drag at 800 % did not draw the line of the drag at 100 %";
    QTemporaryDir dir;
    const QString file = dir.filePath("zoomed.bmp");
    // Answers the save dialog in place of a user, with the name captured by value.
    form->SaveDialog.setScript([file](doodle::FileDialog& d) {
        d.FileName = file;
        return true;
    });
    xdotool({"key", "ctrl+s"});
    // The file's existence alone would not show that the save has finished, so Modified must be
    // cleared as well.
    ASSERT_TRUE(pictureSettles([&] { return QFileInfo::exists(file) && !form->Modified; }));
    EXPECT_EQ(Bitmap::fromImage(QImage(file)), expected);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(RealToolsTest, ClickAt800PercentFillsTheSurfaceUnderIt) {
    // With a clear brush the rectangle is only an outline, leaving a white surface to fill.
    form->PictureCanvas().setBrush({doodle::colours::white, doodle::BrushStyle::bsClear});
    form->PictureCanvas().rectangle(5, 5, 40, 30);
    const Bitmap outlined = form->Picture();
    click(form->sbFloodFill);
    ASSERT_TRUE(pictureSettles([&] { return form->CurrentTool == TPadTool::ptFloodFill; }));
    zoomTo800();
    xdotool(QStringList{"mousemove"} + at({20, 20}) + QStringList{"click", "1"});
    ASSERT_TRUE(pictureSettles([&] { return form->Picture().pixel(20, 20) == doodle::colours::black; }));
    int changed = 0, outside = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            if (form->Picture().pixel(x, y) == outlined.pixel(x, y)) continue;
            ++changed;
            // The outline runs over x 5 to 39 and y 5 to 29, so its inside is x 6 to 38 and y 6 to
            // 28.
            outside += x < 6 || x >= 39 || y < 6 || y >= 29;
        }
    // The inside is 33 by 23, or 759 pixels; that many changes with none outside means the whole
    // surface was filled.
    EXPECT_EQ(changed, 33 * 23);
    EXPECT_EQ(outside, 0);
}

TEST_F(RealToolsTest, TypedTextLandsInsideItsBox) {
    click(form->sbText);
    ASSERT_TRUE(pictureSettles([&] { return form->CurrentTool == TPadTool::ptText; }));
    dragOnPicture({100, 100}, {300, 130});
    // Typed keys go to the focused widget, so typing has to wait until the text box has the focus.
    ASSERT_TRUE(pictureSettles([&] { return form->TextPending() && form->TextBox1->hasFocus(); }));
    xdotool({"type", "--delay", "20", "Doodle"});
    ASSERT_TRUE(pictureSettles([&] { return form->TextBox1->text() == "Doodle"; }))
        << form->TextBox1->text().toStdString();
    // Read while the text is still pending, before the tool change ends the editing.
    const QRect box = form->TextBox1->pictureBox();
    click(form->sbLine);  // another tool puts the text into the picture
    ASSERT_TRUE(pictureSettles([&] { return !form->TextPending(); }));
    int changed = 0, outside = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            if (form->Picture().pixel(x, y) == doodle::colours::white) continue;
            ++changed;
            outside += !box.contains(x, y);
        }
    // A lower bound, as the exact count depends on the font; without it an empty picture would
    // pass the check below.
    EXPECT_GT(changed, 20);
    EXPECT_EQ(outside, 0);
}

}  // namespace

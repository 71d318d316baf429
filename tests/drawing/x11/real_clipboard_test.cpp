// The clipboard shared with another program on a real X server, with xclip as the other program.
#include "real_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QToolButton>

#include <list>
#include <memory>

namespace {

using doodle::Bitmap;

// The colours follow from the position and seed alone, so a second call with the same arguments
// rebuilds an identical picture to compare with. With seed 5, pixel (18, 11) gets the bytes 167,
// 38 and 25; the masks wrap larger products into one byte.
Bitmap pattern(int width, int height, int seed) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y,
                            static_cast<doodle::Colour>(((x * 9 + seed) & 0xFF) << 16 | ((y * 3 + seed) & 0xFF) << 8 |
                                                        ((x ^ y) & 0xFF)));
    return bitmap;
}

// PNG is lossless, so a picture sent this way can be compared pixel for pixel after decoding.
QByteArray png(const Bitmap& bitmap) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bitmap.toImage().save(&buffer, "PNG");
    return bytes;
}

class RealClipboardTest : public RealWindowTest {
protected:
    // Runs after a failed ASSERT too, so no xclip started by a test outlives it.
    void TearDown() override {
        RealWindowTest::TearDown();
        for (auto& xclip : servers) {  // an xclip still serving is stopped
            xclip->kill();
            xclip->waitForFinished(WaitMs);
        }
        servers.clear();
    }

    // xclip takes the clipboard with bytes of the given type and serves it until another
    // program takes it over.
    void offer(const QByteArray& bytes, const QString& type) {
        auto& xclip = servers.emplace_back(std::make_unique<QProcess>());
        // With -quiet xclip stays in the foreground, so this QProcess remains the one that serves
        // the clipboard and can be killed.
        xclip->start("xclip", {"-selection", "clipboard", "-quiet", "-t", type, "-i"});
        ASSERT_TRUE(xclip->waitForStarted(WaitMs)) << "xclip: " << xclip->errorString().toStdString();
        xclip->write(bytes);
        // xclip reads its input to the end before it offers anything, so the channel has to be
        // closed.
        xclip->closeWriteChannel();
    }

    // What xclip reads from the clipboard as type; the window serves it meanwhile.
    QByteArray read(const QString& type) {
        QProcess xclip;
        xclip.start("xclip", {"-selection", "clipboard", "-o", "-t", type});
        EXPECT_TRUE(xclip.waitForStarted(WaitMs));
        // Waiting must keep the event loop running: when the window owns the clipboard, this same
        // thread answers xclip's request, and a blocking wait would starve it until the timeout.
        const bool ended = QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, WaitMs);
        EXPECT_TRUE(ended) << "xclip -o -t " << type.toStdString() << " did not end";
        if (!ended) {
            xclip.kill();
            xclip.waitForFinished();
        }
        return xclip.readAllStandardOutput();
    }

    // Clipboard changes arrive as events, hence the wait. It returns at once if the state already
    // holds, so a call proves a change only when Paste was in the opposite state before.
    bool pasteBecomes(bool enabled) {
        return QTest::qWaitFor([&] { return form->mmiPaste->isEnabled() == enabled; }, WaitMs);
    }

    std::list<std::unique_ptr<QProcess>> servers;
};

TEST_F(RealClipboardTest, PicturesGoBothWaysBetweenTheWindowAndAnotherProgram) {
    // Another program's picture enables Paste, and Paste shows it.
    const Bitmap theirs = pattern(37, 23, 5);
    offer(png(theirs), "image/png");
    ASSERT_TRUE(pasteBecomes(true)) << "Paste stayed disabled with a PNG on the clipboard";
    form->mmiPaste->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(form->PastePending);
    EXPECT_EQ(*form->PasteBitmap, theirs);
    EXPECT_EQ(form->pbPasteBox->size(), QSize(37, 23));
    const Bitmap shown = Bitmap::fromImage(form->pbPasteBox->grab().toImage());
    // The middle pixel of the 37 by 23 picture.
    EXPECT_EQ(shown.pixel(18, 11), theirs.pixel(18, 11));

    // Their text disables it.
    offer("just words", "UTF8_STRING");
    EXPECT_TRUE(pasteBecomes(false)) << "Paste stayed enabled with text on the clipboard";

    // Our Copy reaches them as PNG (and BMP), pixel for pixel.
    form->CommitPaste();
    form->imgDrawingPad->setPicture(pattern(1024, 768, 11));
    form->sbRectSelect->click();
    QWidget* pad = form->imgDrawingPad;
    QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(20, 30));
    QTest::mouseMove(pad, QPoint(70, 65));
    QTest::mouseMove(pad, QPoint(120, 90));
    QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(120, 90));
    // The rectangle expected below holds only if the drag ended exactly here.
    ASSERT_EQ(form->DragEnd, (doodle::Point{120, 90}));
    form->mmiCopy->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QString targets = QString::fromUtf8(read("TARGETS"));
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("image/bmp")) << targets.toStdString();
    const QImage received = QImage::fromData(read("image/png"), "PNG");
    ASSERT_FALSE(received.isNull());
    Bitmap expected(98, 58);
    // The copy leaves out the selection's one-pixel border: a drag from (20, 30) to (120, 90)
    // gives columns 21 to 118 and rows 31 to 88, which is 98 by 58.
    doodle::Canvas(expected).copyRect({0, 0, 98, 58}, pattern(1024, 768, 11), {21, 31, 119, 89});
    EXPECT_EQ(Bitmap::fromImage(received), expected);
    // Paste was last seen disabled by the text, so this shows that the window's own copy enables
    // it again.
    EXPECT_TRUE(pasteBecomes(true));
}

}  // namespace

// The Edit menu through the main window: selection interior to the clipboard, Cut, Paste and
// the paste box, the clipboard watch and its viewer chain, on the offscreen platform's
// clipboard (the real X11 clipboard with another program is tested in x11/).
#include "form_fixture.h"

#include "ClipboardViewerChain.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

#include <zlib.h>

namespace formtest {
namespace {

namespace colours = doodle::colours;

QClipboard& board() { return *QGuiApplication::clipboard(); }

// A picture in which every pixel differs from its neighbours.
Bitmap pattern(int width, int height, int seed = 0) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(
                x, y, static_cast<Colour>(((x * 7 + seed) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x ^ y) & 0xFF)));
    return bitmap;
}

Bitmap part(const Bitmap& from, int left, int top, int width, int height) {
    // Nothing is clipped here: the rectangle asked for must lie wholly inside the source bitmap.
    Bitmap result(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) result.setPixel(x, y, from.pixel(left + x, top + y));
    return result;
}

// Converting to Bitmap lets the result be compared directly with what pattern() and part() build.
Bitmap clipboardBitmap() { return Bitmap::fromImage(board().image()); }

class ClipboardTest : public FormFixture {
protected:
    void SetUp() override {
        // The clipboard belongs to the whole application and LastClickPt is not a member of the
        // window, so both could carry over from an earlier test. Cleared, they give a disabled
        // Paste item and a paste position of (0, 0), which several tests below count on.
        board().clear();
        LastClickPt = {};
        FormFixture::SetUp();
    }

    // The picture replaced by a pattern, as if opened.
    void patternPicture() {
        // original is read back from the window rather than kept from pattern(), so later
        // comparisons start from what the window really holds before an outline is drawn on it.
        form->imgDrawingPad->setPicture(pattern(1024, 768));
        original = picture();
    }
    // The outline is drawn into the picture itself and stays there after the drag, so picture()
    // differs from original until the outline is removed.
    void select(QPoint from, QPoint to) {
        chooseTool(form->sbRectSelect);
        drag({from, to});
    }
    void putOnClipboard(const Bitmap& bitmap) { board().setImage(bitmap.toImage()); }
    void click(QPoint p) {
        press(p);
        release(p);
    }
    // Only meaningful as picture coordinates because the box is placed in the same coordinates as
    // the drawing surface, whatever the scroll position.
    QRect box() const { return form->pbPasteBox->geometry(); }

    Bitmap original;
};

TEST_F(ClipboardTest, CopyPutsTheSelectionsInteriorOnTheClipboard) {
    patternPicture();
    select({10, 10}, {110, 60});
    // Taken with the outline showing, to prove that Copy neither removes nor redraws it.
    const Bitmap shown = picture();
    form->mmiCopy->trigger();
    const Bitmap copied = clipboardBitmap();
    // The outline covers columns 10 to 109 and rows 10 to 59. Inside it are columns 11 to 108 and
    // rows 11 to 58, so the width is 110 - 10 - 2 = 98 and the height 60 - 10 - 2 = 48.
    ASSERT_EQ(copied.width(), 98);
    ASSERT_EQ(copied.height(), 48);
    EXPECT_EQ(copied, part(original, 11, 11, 98, 48));
    EXPECT_EQ(picture(), shown);
    EXPECT_TRUE(form->SelectionShown);
    EXPECT_TRUE(errors.isEmpty());
    // Dragged the other way round, the same rectangle.
    select({110, 60}, {10, 10});
    form->mmiCopy->trigger();
    EXPECT_EQ(clipboardBitmap(), part(original, 11, 11, 98, 48));
}

TEST_F(ClipboardTest, CutWhitensExactlyTheInteriorAndKeepsOutlinePenAndBrush) {
    patternPicture();
    chooseTool(form->sbRectangle);
    // These choices give a dashed pen and a cross-hatched brush, neither of them what the
    // selection outline or the white fill of a Cut would use. If Cut failed to put them back, the
    // checks at the end would show it.
    form->cbxBorder->setChecked(false);
    clickListRow(form->RgGrpFillOptions, 3);
    clickListRow(form->penStyle, 1);
    select({10, 10}, {110, 60});
    const Bitmap withOutline = picture();
    // Read while the selection is showing, so this is the pen Cut has to leave on the canvas, not
    // necessarily the one the next shape draws with.
    const doodle::Pen pen = form->PictureCanvas().pen();
    const doodle::Brush brush = form->PictureCanvas().brush();
    // Selecting has already set the flag. It is cleared so that the check below sees only what Cut
    // does to it.
    form->Modified = false;
    form->mmiCut->trigger();
    EXPECT_EQ(clipboardBitmap(), part(original, 11, 11, 98, 48));
    // The upper bounds are exclusive: columns 11 to 108 and rows 11 to 58 turn white, the same 98
    // x 48 pixels that went to the clipboard. The bitmap comes by value, so the caller's copy is
    // left as it was.
    const auto whitened = [](Bitmap b) {
        for (int y = 11; y < 59; ++y)
            for (int x = 11; x < 109; ++x) b.setPixel(x, y, colours::white);
        return b;
    };
    EXPECT_EQ(picture(), whitened(withOutline));
    EXPECT_EQ(form->PictureCanvas().pen(), pen);
    EXPECT_EQ(form->PictureCanvas().brush(), brush);
    EXPECT_FALSE(form->Modified);
    // The outline goes as it came, around a white interior, and the next shape has the pen
    // and brush of before the Cut.
    chooseTool(form->sbRectangle);
    // Choosing another tool takes the outline away. Compared with the untouched original, only the
    // white interior may remain, with no trace of the outline along its edge.
    EXPECT_EQ(picture(), whitened(original));
    EXPECT_EQ(form->PictureCanvas().pen().style, doodle::PenStyle::psDash);
    EXPECT_EQ(form->PictureCanvas().brush().style, doodle::BrushStyle::bsCross);
    EXPECT_TRUE(errors.isEmpty());
}

// A filled or wide outline reaches into the interior; what goes to the clipboard and what
// Cut leaves are the picture's own pixels, never the outline's inverted ones.
TEST_F(ClipboardTest, CopyAndCutTakeThePictureBeneathAFilledOrWideOutline) {
    patternPicture();
    clickListRow(form->RgGrpFillOptions, 0);  // "Border" checked: the selection takes the solid brush
    typePenWidth("9");
    select({100, 100}, {200, 180});
    // Without a difference inside the rectangle the outline would not reach the interior, and the
    // rest of the test would prove nothing.
    ASSERT_NE(part(picture(), 101, 101, 98, 78), part(original, 101, 101, 98, 78));
    form->mmiCopy->trigger();
    // The interior is worked out from the dragged corners alone, whatever the pen width: 200 - 100
    // - 2 = 98 by 180 - 100 - 2 = 78.
    EXPECT_EQ(clipboardBitmap(), part(original, 101, 101, 98, 78));
    form->mmiCut->trigger();
    // Removes the wide, filled outline. Removal must not invert the pixels Cut has just whitened,
    // or the interior would come out other than white.
    chooseTool(form->sbLine);
    Bitmap expected = original;
    for (int y = 101; y < 179; ++y)
        for (int x = 101; x < 199; ++x) expected.setPixel(x, y, colours::white);
    EXPECT_EQ(picture(), expected);
}

TEST_F(ClipboardTest, SelectionWithoutInteriorLeavesTheClipboardAlone) {
    // A known picture is put there first, so that emptying the clipboard would be noticed as well
    // as replacing its content.
    putOnClipboard(pattern(5, 5));
    // Taking two off each side leaves nothing: the first has width 11 - 10 - 2 = -1, the second
    // width 0, and the third height 12 - 10 - 2 = 0.
    for (QPoint to : {QPoint(11, 60), QPoint(12, 60), QPoint(110, 12)}) {
        select({10, 10}, to);
        form->mmiCopy->trigger();
        form->mmiCut->trigger();
        EXPECT_EQ(clipboardBitmap(), pattern(5, 5)) << to.x() << "," << to.y();
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ClipboardTest, EditEnablesCutAndCopyOnlyForANonEmptySelection) {
    // Both items start enabled although nothing is selected. Their state is brought up to date
    // when the Edit item is triggered, which is why each case below triggers it before looking.
    EXPECT_TRUE(form->mmiCut->isEnabled());
    EXPECT_TRUE(form->mmiCopy->isEnabled());
    struct Case {
        QToolButton* tool;
        QPoint from, to;
        bool enabled;
    };
    // A drag with no width or no height counts as empty, and one from bottom right to top left
    // counts like any other. Cases that expect false follow ones that expect true and the reverse,
    // so a state that never changed could not pass.
    const Case cases[] = {
        {form->sbRectSelect, {10, 10}, {50, 40}, true},  {form->sbLine, {10, 10}, {50, 40}, false},
        {form->sbRectSelect, {10, 10}, {10, 40}, false}, {form->sbRectSelect, {10, 10}, {50, 10}, false},
        {form->sbRectangle, {10, 10}, {50, 40}, false},  {form->sbRectSelect, {50, 40}, {10, 10}, true},
    };
    for (const Case& c : cases) {
        chooseTool(c.tool);
        drag({c.from, c.to});
        form->mmiEdit->trigger();
        EXPECT_EQ(form->mmiCut->isEnabled(), c.enabled) << c.tool->objectName().toStdString();
        EXPECT_EQ(form->mmiCopy->isEnabled(), c.enabled) << c.tool->objectName().toStdString();
    }
}

TEST_F(ClipboardTest, ShortcutsActOnlyWhileTheirItemsAreEnabled) {
    form->activateWindow();
    // Shortcuts are delivered to the active window only, so the keys sent below would be lost
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    patternPicture();
    select({10, 10}, {60, 40});
    // Stands for opening the menu. The shortcuts follow the items' enabled state, and this is what
    // refreshes it after the new selection.
    form->mmiEdit->trigger();
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardBitmap(), part(original, 11, 11, 48, 28));

    // Different from what the first copy left, so a Ctrl+C or Ctrl+X that still acted would
    // replace it and be caught.
    putOnClipboard(pattern(3, 3));
    chooseTool(form->sbLine);
    form->mmiEdit->trigger();
    const Bitmap before = picture();
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(form.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboardBitmap(), pattern(3, 3));
    EXPECT_EQ(picture(), before);

    QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(form->PastePending);
    // Ends the pending paste. Otherwise PastePending would still be true below and say nothing
    // about the second Ctrl+V.
    form->CommitPaste();
    board().setText("words");
    QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(form->PastePending);
}

TEST_F(ClipboardTest, PasteIsEnabledExactlyWhileTheClipboardHoldsAPicture) {
    // Holds because SetUp emptied the clipboard.
    EXPECT_FALSE(form->mmiPaste->isEnabled());
    putOnClipboard(pattern(4, 4));
    EXPECT_TRUE(form->mmiPaste->isEnabled());
    board().setText("not a picture");
    EXPECT_FALSE(form->mmiPaste->isEnabled());

    // Image formats Qt decodes, offered only as encoded bytes, count too.
    QTemporaryDir dir;
    const QString png = dir.filePath("one.png");
    ASSERT_TRUE(pattern(6, 5).toImage().save(png));
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The clipboard takes ownership of the mime data it is given, so nothing here deletes it.
    auto* encoded = new QMimeData;
    // Only the encoded bytes are offered, with no ready-made image beside them, so pasting has to
    // decode them.
    encoded->setData("image/png", file.readAll());
    board().setMimeData(encoded);
    EXPECT_TRUE(form->mmiPaste->isEnabled());
    form->mmiPaste->trigger();
    EXPECT_EQ(*form->PasteBitmap, pattern(6, 5));

    // A window that becomes active looks again, whether or not it was told.
    form->mmiPaste->setEnabled(false);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The window is active already, so it has to lose activation first for the next line to count
    // as becoming active.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(form.get());
    EXPECT_TRUE(form->mmiPaste->isEnabled());
}

TEST_F(ClipboardTest, APictureFileCopiedInAFileManagerPastesThroughThePictureReaders) {
    QTemporaryDir dir;
    ASSERT_TRUE(pattern(30, 20).toImage().save(dir.filePath("shot.png")));
    ASSERT_TRUE(pattern(30, 20).toImage().save(dir.filePath("shot.bmp")));
    QFile notes(dir.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    struct Case {
        QStringList files;
        bool enabled;
    };
    const Case cases[] = {{{"shot.png"}, true},
                          {{"shot.bmp"}, true},
                          {{"notes.txt"}, false},
                          {{"shot.png", "shot.bmp"}, false},
                          {{"missing.jpg"}, true}};
    for (const Case& c : cases) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& f : c.files) urls << QUrl::fromLocalFile(dir.filePath(f));
        data->setUrls(urls);
        board().setMimeData(data);
        EXPECT_EQ(form->mmiPaste->isEnabled(), c.enabled) << c.files.join(',').toStdString();
    }
    form->mmiPaste->trigger();  // the missing file: the reader's error, nothing pasted
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(form->PastePending);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(dir.filePath("shot.bmp"))});
    board().setMimeData(data);
    form->mmiPaste->trigger();
    EXPECT_EQ(*form->PasteBitmap, pattern(30, 20));
    // A remote file is not something to paste.
    auto* remote = new QMimeData;
    remote->setUrls({QUrl("https://example.org/shot.png")});
    board().setMimeData(remote);
    EXPECT_FALSE(form->mmiPaste->isEnabled());
}

// A picture on the clipboard that cannot be read is no fault of the clipboard: the message says
// the picture is too large or damaged and gives the reader's reason.
TEST_F(ClipboardTest, UnreadableClipboardPictureSaysWhyAndChangesNothing) {
    select({10, 10}, {60, 40});
    const Bitmap shown = picture();
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(pattern(30, 20).toImage().save(&buffer, "PNG"));
    }
    // 60000 x 60000 in the header of an otherwise good file; the file cut inside its data.
    QByteArray huge = png;
    for (int at : {16, 20}) huge.replace(at, 4, QByteArray("\x00\x00\xea\x60", 4));
    const auto headerCrc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(huge.constData() + 12), 17));
    for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>(headerCrc >> (24 - 8 * i));
    const struct {
        const char* name;
        const char* format;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"not a PNG", "image/png", "not really a PNG", "PNG image is not valid"},
        {"60000 x 60000", "image/png", huge, "PNG image is not valid"},
        {"truncated", "image/png", png.left(png.size() / 2), "PNG image is not valid"},
        {"not a GIF", "image/gif", "GIF89a", "cannot read its image/gif data"},
    };
    for (const auto& c : cases) {
        if (!QImageReader::supportedMimeTypes().contains(c.format)) continue;
        errors.clear();
        auto* broken = new QMimeData;
        broken->setData(c.format, c.bytes);
        board().setMimeData(broken);
        ASSERT_TRUE(form->mmiPaste->isEnabled()) << c.name;
        form->mmiPaste->trigger();
        EXPECT_EQ(errors, QStringList{"The clipboard's picture is too large or damaged: " + c.message}) << c.name;
        EXPECT_FALSE(form->PastePending);
        EXPECT_FALSE(form->pbPasteBox->isVisible());
        EXPECT_TRUE(form->SelectionShown);
        EXPECT_EQ(picture(), shown);
    }
}

// Everything a Paste could change, to compare before and after one that fails.
struct PasteState {
    bool selectionShown, pastePending, boxVisible, boxEnabled, modified;
    QRect box;
    QPoint scrolled;
    Bitmap pasteBitmap, picture;
    bool operator==(const PasteState&) const = default;
};

PasteState pasteState(TMainForm& form) {
    return {form.SelectionShown,
            form.PastePending,
            form.pbPasteBox->isVisible(),
            form.pbPasteBox->isEnabled(),
            form.Modified,
            form.pbPasteBox->geometry(),
            {form.sbxMain->horizontalScrollBar()->value(), form.sbxMain->verticalScrollBar()->value()},
            *form.PasteBitmap,
            form.Picture()};
}

// A Paste that fails, whether the clipboard cannot be read or the picture file it names, changes
// nothing at all: the outline stays, the box is neither shown nor enabled, and a paste already
// floating keeps its picture and place.
TEST_F(ClipboardTest, AFailedPasteChangesNothingAtAll) {
    QTemporaryDir dir;
    const auto brokenPicture = [] {
        auto* data = new QMimeData;
        data->setData("image/png", "not really a PNG");
        board().setMimeData(data);
    };
    const auto missingFile = [&] {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(dir.filePath("missing.bmp"))});
        board().setMimeData(data);
    };
    const struct {
        const char* name;
        bool floating;  // a paste already pending
        std::function<void()> clipboard;
    } cases[] = {
        {"unreadable clipboard", false, brokenPicture},
        {"missing picture file", false, missingFile},
        {"unreadable clipboard while a paste floats", true, brokenPicture},
        {"missing picture file while a paste floats", true, missingFile},
    };
    for (const auto& c : cases) {
        showNewForm();
        form->resize(400, 300);
        QCoreApplication::processEvents();
        if (c.floating) {
            click({600, 500});
            putOnClipboard(pattern(40, 30));
            form->mmiPaste->trigger();
            ASSERT_TRUE(form->PastePending);
        }
        select({10, 10}, {60, 40});
        form->sbxMain->horizontalScrollBar()->setValue(300);
        const PasteState before = pasteState(*form);
        errors.clear();
        c.clipboard();
        ASSERT_TRUE(form->mmiPaste->isEnabled()) << c.name;
        form->mmiPaste->trigger();
        EXPECT_EQ(errors.size(), 1) << c.name;
        EXPECT_TRUE(pasteState(*form) == before) << c.name;
    }
}

TEST_F(ClipboardTest, PasteBeforeAnyClickFloatsAtTheOriginAndPaintsWithADottedBorder) {
    putOnClipboard(pattern(40, 30));
    form->mmiPaste->trigger();
    EXPECT_TRUE(form->PastePending);
    EXPECT_EQ(box(), QRect(0, 0, 40, 30));
    EXPECT_TRUE(form->pbPasteBox->isVisible());
    EXPECT_TRUE(form->pbPasteBox->isEnabled());
    EXPECT_EQ(picture(), whitePicture());  // floating, not yet in the picture

    const QImage shown = form->pbPasteBox->grab().toImage();
    // The grab is measured in device pixels, so this holds at a device pixel ratio of 1.
    ASSERT_EQ(shown.size(), QSize(40, 30));
    const Bitmap onScreen = Bitmap::fromImage(shown);
    // Inside: the pasted picture; along the border: dots inverting it.
    EXPECT_EQ(part(onScreen, 1, 1, 38, 28), part(pattern(40, 30), 1, 1, 38, 28));
    int inverted = 0;
    // The complement is masked to 24 bits, to match a colour without a top byte. Each comparison
    // adds 0 or 1 to the count.
    for (int x = 0; x < 40; ++x) inverted += onScreen.pixel(x, 0) == (~pattern(40, 30).pixel(x, 0) & 0xFFFFFFu);
    // About half of the 40 pixels should be dots. The wide limits leave the spacing and the
    // starting phase open, yet rule out both a missing border and a solid one.
    EXPECT_GT(inverted, 10);
    EXPECT_LT(inverted, 30);
}

TEST_F(ClipboardTest, PasteAfterAClickInAScrolledViewStampsAtThatPicturePoint) {
    form->resize(400, 300);
    // The scroll bars get their ranges when the new size is laid out. setValue clamps to the
    // range, so without this the values could end up as 0.
    QCoreApplication::processEvents();
    form->sbxMain->horizontalScrollBar()->setValue(300);
    form->sbxMain->verticalScrollBar()->setValue(200);
    ASSERT_GT(form->sbxMain->horizontalScrollBar()->value(), 0);
    // Given in picture coordinates, not in those of the visible part. The click sets where the
    // next paste goes.
    click({500, 300});
    const Bitmap pasted = pattern(60, 50, 3);
    putOnClipboard(pasted);
    form->mmiPaste->trigger();
    EXPECT_EQ(box(), QRect(500, 300, 60, 50));
    // Checks the place on the screen too: the box must lie over the very point of the drawing
    // surface, scrolled or not.
    EXPECT_EQ(form->pbPasteBox->mapToGlobal(QPoint(0, 0)), pad()->mapToGlobal(QPoint(500, 300)));
    click({100, 100});  // outside the box
    EXPECT_FALSE(form->PastePending);
    EXPECT_FALSE(form->pbPasteBox->isVisible());
    EXPECT_FALSE(form->pbPasteBox->isEnabled());
    Bitmap expected = whitePicture();
    // Stamped at the box's corner (500, 300), not at the (100, 100) of the click that committed
    // it.
    doodle::Canvas(expected).draw(500, 300, pasted);
    EXPECT_EQ(picture(), expected);
}

// The box stays at the picture point of the last click, and the view scrolls to show it: all
// of it where it fits, from its top-left corner where it is larger than the view.
TEST_F(ClipboardTest, PasteScrollsTheViewToTheBoxWhereverTheViewWas) {
    form->resize(400, 300);
    QCoreApplication::processEvents();
    QScrollBar* across = form->sbxMain->horizontalScrollBar();
    QScrollBar* down = form->sbxMain->verticalScrollBar();
    const auto shown = [&] { return QRect(QPoint(across->value(), down->value()), form->sbxMain->viewport()->size()); };
    struct Case {
        QPoint click;
        QPoint scrolledTo;
        QSize bitmap;
        QPoint expected;  // where the view then stands; (-1, -1): anywhere showing all of the box
    };
    const Case cases[] = {
        {{900, 700}, {0, 0}, {50, 40}, {-1, -1}},
        {{10, 10}, {1024, 768}, {30, 30}, {-1, -1}},
        {{1000, 740}, {0, 0}, {50, 40}, {-1, -1}},  // beyond the picture's edge: its part on it
        {{100, 80}, {1024, 768}, {2000, 1500}, {100, 80}},
        {{300, 200}, {250, 150}, {20, 20}, {250, 150}},  // in sight already: the view stays
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.click.x()) + "," + std::to_string(c.click.y());
        click(c.click);
        across->setValue(c.scrolledTo.x());
        down->setValue(c.scrolledTo.y());
        putOnClipboard(pattern(c.bitmap.width(), c.bitmap.height()));
        form->mmiPaste->trigger();
        const QRect onPicture = box() & QRect(0, 0, 1024, 768);
        EXPECT_EQ(box().topLeft(), c.click) << what;
        if (c.expected == QPoint(-1, -1)) EXPECT_TRUE(shown().contains(onPicture)) << what;
        else EXPECT_EQ(shown().topLeft(), c.expected) << what;
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ClipboardTest, PasteNearTheRightEdgeIsClippedWhenCommitted) {
    click({1000, 740});
    const Bitmap pasted = pattern(50, 40, 1);
    putOnClipboard(pasted);
    form->mmiPaste->trigger();
    EXPECT_EQ(box(), QRect(1000, 740, 50, 40));
    click({10, 10});
    Bitmap expected = whitePicture();
    // Only 1024 - 1000 = 24 columns and 768 - 740 = 28 rows of the 50 x 40 picture fit. The rest
    // is dropped, and the picture does not grow.
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 24; ++x) expected.setPixel(1000 + x, 740 + y, pasted.pixel(x, y));
    EXPECT_EQ(picture(), expected);
    EXPECT_EQ(picture().width(), 1024);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ClipboardTest, PasteRemovesTheSelectionOutlineAndASecondPasteDoesNotBringItBack) {
    putOnClipboard(pattern(20, 20));
    select({300, 300}, {400, 380});
    ASSERT_NE(picture(), whitePicture());
    form->mmiPaste->trigger();
    EXPECT_FALSE(form->SelectionShown);
    EXPECT_EQ(picture(), whitePicture());
    // The first floating picture must not be stamped by the second paste either, or its pixels
    // would show in the white picture.
    form->mmiPaste->trigger();
    EXPECT_EQ(picture(), whitePicture());
    // The paste position is where the selection drag was pressed, (300, 300), not where it was
    // released.
    EXPECT_EQ(box(), QRect(300, 300, 20, 20));
}

TEST_F(ClipboardTest, ClickOnThePasteBoxLeavesItFloating) {
    putOnClipboard(pattern(80, 60));
    form->mmiPaste->trigger();
    // These go to the box, not to the drawing surface, and only a press on the surface commits the
    // paste.
    QTest::mouseClick(form->pbPasteBox, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(form->pbPasteBox, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_TRUE(form->PastePending);
    EXPECT_EQ(picture(), whitePicture());
}

TEST_F(ClipboardTest, PasteStaysPendingAcrossNewOpenAndSaveAndStampsIntoTheCurrentPicture) {
    QTemporaryDir dir;
    const QString file = dir.filePath("p.bmp");
    ASSERT_TRUE(pattern(200, 100, 9).toImage().save(file));
    const Bitmap pasted = pattern(30, 20, 4);
    putOnClipboard(pasted);
    form->mmiPaste->trigger();
    form->mmiNewFile->trigger();
    EXPECT_TRUE(form->PastePending);
    // The script plays the user: it fills in the name and returns true for a confirmed dialog. The
    // path is captured by value because the dialog keeps the script.
    form->OpenDialog.setScript([file](doodle::FileDialog& d) {
        d.FileName = file;
        return true;
    });
    form->mmiOpenFile->trigger();
    EXPECT_TRUE(form->PastePending);
    // The opened file already has a name, so this writes back to p.bmp without a dialog.
    form->mmiSaveFile->trigger();
    EXPECT_TRUE(form->PastePending);
    EXPECT_EQ(Bitmap::fromImage(QImage(file)), pattern(200, 100, 9));  // the floating picture is not written
    // Outside the 30 x 20 box at the origin but inside the 200 x 100 picture. The stamp goes into
    // the picture that was opened last, not the one that was showing when Paste was chosen.
    click({150, 90});
    Bitmap expected = pattern(200, 100, 9);
    doodle::Canvas(expected).draw(0, 0, pasted);
    EXPECT_EQ(picture(), expected);
    EXPECT_TRUE(errors.isEmpty());
}

// A viewer that stands for another window watching the clipboard after ours.
struct Watcher : doodle::ClipboardViewer {
    doodle::ClipboardViewer* next = nullptr;
    int changes = 0;
    // Each viewer is responsible for telling the next one. Without the second statement every
    // window further down the chain would stop hearing of changes.
    void WMDrawClipboard() override {
        ++changes;
        doodle::clipboard::SendDrawClipboard(next);
    }
    // Only the viewer directly before the leaving one changes its link; the others pass the
    // message along until it gets there.
    void WMChangeCBChain(doodle::ClipboardViewer* removed, doodle::ClipboardViewer* after) override {
        if (removed == next) next = after;
        else doodle::clipboard::SendChangeCBChain(next, removed, after);
    }
};

TEST_F(ClipboardTest, ViewersAfterTheWindowAreStillNotifiedAndTheChainMends) {
    // The fixture's window leaves first, so the chain is: second window, watcher, ...
    form.reset();
    Watcher watcher;
    // New viewers join at the front, and the call returns the one that was first until then. That
    // has to be kept as next, or the rest of the chain is cut off.
    watcher.next = doodle::clipboard::SetClipboardViewer(&watcher);
    showNewForm();
    auto second = std::make_unique<TMainForm>();
    // Each window put itself before the one created earlier, so messages run from second to form
    // to the watcher.
    EXPECT_EQ(second->NextViewer, form.get());
    EXPECT_EQ(form->NextViewer, &watcher);
    // Counted from here, so that any notification sent while the windows were joining does not
    // matter.
    const int before = watcher.changes;
    putOnClipboard(pattern(2, 2));
    // Exactly one more: the message must reach the end of the chain, and reach it once only.
    EXPECT_EQ(watcher.changes, before + 1);
    EXPECT_TRUE(second->mmiPaste->isEnabled());
    EXPECT_TRUE(form->mmiPaste->isEnabled());

    // The middle window leaves: the one before it now passes messages straight to the watcher.
    form->Modified = false;
    form.reset();
    EXPECT_EQ(second->NextViewer, &watcher);
    board().setText("text");
    EXPECT_EQ(watcher.changes, before + 2);
    EXPECT_FALSE(second->mmiPaste->isEnabled());

    second.reset();
    // The watcher lives on the stack and the chain holds a plain pointer to it, so it has to leave
    // before the test returns. The fixture then gets a window again in place of the one destroyed
    // above.
    doodle::clipboard::ChangeClipboardChain(&watcher, watcher.next);
    showNewForm();
}

// A printer that keeps the picture a job hands it, and prints nothing.
class RecordingPrinter : public doodle::Printer {
public:
    void BeginDoc() override {}
    void StretchDraw(const QRect&, const QImage& picture) override { printed = Bitmap::fromImage(picture); }
    void EndDoc() override {}
    Bitmap printed;
};

// The file, the page and the clipboard get the picture as it is beneath whatever band is on
// the screen: the selection outline with its not-xor fill, or a shape tool's rubber band in
// the middle of a drag (the shortcuts reach Save and Copy then).
TEST_F(ClipboardTest, TheFileThePageAndTheClipboardNeverCarryABand) {
    QTemporaryDir dir;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto recording = std::make_unique<RecordingPrinter>();
    RecordingPrinter& printer = *recording;
    form->PrintDialog1.setPrinter(std::move(recording));
    form->PrintDialog1.setScript([](QPrinter&) { return true; });
    const auto key = [](QKeyCombination keys) {
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
    };
    const QString file = dir.filePath("band.png");

    struct Command {
        const char* name;
        std::function<void()> run;
        std::function<Bitmap()> result;
        std::function<Bitmap(const Bitmap&)> expected;  // from the picture without the band
    };
    const Command commands[] = {
        {"Save",
         [&] {
             form->FileName = file;
             key(Qt::CTRL | Qt::Key_S);
         },
         [&] { return Bitmap::fromImage(QImage(file)); }, [](const Bitmap& b) { return b; }},
        {"Print", [&] { form->Print1->trigger(); }, [&] { return printer.printed; }, [](const Bitmap& b) { return b; }},
        {"Copy", [&] { key(Qt::CTRL | Qt::Key_C); }, [] { return clipboardBitmap(); },
         [](const Bitmap& b) { return part(b, 101, 101, 298, 198); }},
    };
    struct Band {
        const char* name;
        QToolButton* tool;
        const char* penWidth;
        bool released;  // the selection's outline stays after the release; a rubber band lives in the drag
    };
    const Band bands[] = {
        {"selection outline, solid fill", form->sbRectSelect, "1", true},
        {"rectangle rubber band", form->sbRectangle, "1", false},
        {"wide ellipse rubber band", form->sbEllipse, "15", false},
    };
    clickListRow(form->RgGrpFillOptions, 0);  // "Border" checked: the selection is filled in not-xor too
    for (const Band& band : bands) {
        for (const Command& command : commands) {
            const std::string what = std::string(command.name) + " with a " + band.name;
            patternPicture();
            board().clear();
            chooseTool(band.tool);
            typePenWidth(band.penWidth);
            press({100, 100});
            move({400, 300});
            if (band.released) release({400, 300});
            const Bitmap shown = picture();
            ASSERT_NE(shown, original) << what;
            command.run();
            EXPECT_EQ(command.result(), command.expected(original)) << what;
            EXPECT_EQ(picture(), shown) << what << ": the screen keeps its band";
            if (!band.released) release({400, 300});
            chooseTool(form->sbLine);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A command that takes the band off the picture in the middle of a drag (New and Open replace
// the picture under it, Paste removes the selection outline) ends the drag: the moves and the
// release that follow draw no band back and leave nothing of it behind.
TEST_F(ClipboardTest, CommandsInTheMiddleOfADragEndItWithoutATrace) {
    QTemporaryDir dir;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const auto key = [](QKeyCombination keys) {
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
    };
    const QString opened = dir.filePath("opened.png");
    ASSERT_TRUE(pattern(1024, 768, 9).toImage().save(opened));
    form->OpenDialog.setScript([&](doodle::FileDialog& d) {
        d.FileName = opened;
        return true;
    });
    const struct {
        const char* name;
        QToolButton* tool;
        QKeyCombination keys;
        std::function<Bitmap()> expected;
    } cases[] = {
        {"New during a rectangle drag", form->sbRectangle, Qt::CTRL | Qt::Key_N, [] { return whitePicture(); }},
        {"Open during an ellipse drag", form->sbEllipse, Qt::CTRL | Qt::Key_O, [] { return pattern(1024, 768, 9); }},
        {"Paste during a selection drag", form->sbRectSelect, Qt::CTRL | Qt::Key_V, [&] { return original; }},
    };
    clickListRow(form->RgGrpFillOptions, 0);  // filled figures: more of a band to leave behind
    for (const auto& c : cases) {
        patternPicture();
        putOnClipboard(pattern(20, 20, 4));
        chooseTool(c.tool);
        press({100, 100});
        move({400, 300});
        key(c.keys);
        move({500, 350});
        release({500, 350});
        EXPECT_EQ(picture(), c.expected()) << c.name;
        chooseTool(form->sbLine);
        EXPECT_EQ(picture(), c.expected()) << c.name << ", after another tool was chosen";
        if (form->PastePending) click({900, 700});
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Ctrl+X in the middle of a shape drag cuts from beneath the rubber band: the interior goes
// white under it, and the band moves on over the cut picture without leaving a trace.
TEST_F(ClipboardTest, CutInTheMiddleOfADragWhitensBeneathTheRubberBand) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    patternPicture();
    form->recordPictureChange({0, 0, 1024, 768});  // the history starts from the pattern
    clickListRow(form->RgGrpFillOptions, 0);
    typePenWidth("9");
    chooseTool(form->sbRectangle);
    press({100, 100});
    move({400, 300});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboardBitmap(), part(original, 101, 101, 298, 198));
    Bitmap cut = original;
    for (int y = 101; y < 299; ++y)
        for (int x = 101; x < 399; ++x) cut.setPixel(x, y, colours::white);
    move({450, 320});
    QTemporaryDir dir;
    form->FileName = dir.filePath("cut.png");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Bitmap::fromImage(QImage(form->FileName)), cut) << "the band left a trace";
    release({450, 320});
    form->mmiUndo->trigger();  // the final rectangle
    EXPECT_EQ(picture(), cut);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Each item of the Edit and File menus that this window adds reaches its handler.
TEST_F(ClipboardTest, CutCopyPasteAndPrintReachTheirHandlers) {
    patternPicture();
    struct Case {
        QAction* item;
        std::function<void()> arrange;
        std::function<bool()> reached;
    };
    int printAsked = 0;
    form->PrintDialog1.setScript([&](QPrinter&) {
        ++printAsked;
        return false;
    });
    const Case cases[] = {
        {form->mmiCopy,
         [&] {
             select({10, 10}, {30, 30});
             board().clear();
         },
         [&] { return clipboardBitmap() == part(original, 11, 11, 18, 18); }},
        {form->mmiCut, [&] { board().clear(); },
         [&] {
             return clipboardBitmap() == part(original, 11, 11, 18, 18) && picture().pixel(20, 20) == colours::white;
         }},
        {form->mmiPaste, [&] { putOnClipboard(pattern(7, 7)); }, [&] { return form->PastePending; }},
        {form->Print1, [] {}, [&] { return printAsked == 1; }},
    };
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_FALSE(c.reached()) << c.item->objectName().toStdString();
        c.item->trigger();
        EXPECT_TRUE(c.reached()) << c.item->objectName().toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

}  // namespace
}  // namespace formtest

// The picture as a whole through the main window: select all, crop, attributes, stretch and
// skew, flip and rotate, invert, each one undo step; and the recent files surviving a restart.
#include "form_fixture.h"

#include "Flip.h"
#include "Invert.h"
#include "PictureRegion.h"
#include "Rotate.h"
#include "Stretch.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

namespace formtest {
namespace {

using doodle::Rect;
using Choice = doodle::FlipRotateDialog::Choice;
namespace colours = doodle::colours;

// The sides differ, so a quarter turn shows in the size, and both are odd, so halving them has to
// round.
constexpr int Width = 41;
constexpr int Height = 29;

// At the default size red reaches 200 and green 196, so neither wraps, and no two pixels share a
// colour. A pixel that ends up in the wrong place therefore always shows in a comparison.
Bitmap pattern(int width = Width, int height = Height) {
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.setPixel(x, y, doodle::rgb(std::uint8_t(x * 5), std::uint8_t(y * 7), std::uint8_t(x ^ y)));
    return b;
}

// Each test starts from the pattern opened from a file, with an empty history. The dialogs are
// answered by scripts that the helpers install just before triggering the menu item.
class PictureTest : public FormFixture {
protected:
    void SetUp() override {
        // The recent files go to this test's own configuration folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        // Creates the window, so the settings path has to be set before it; otherwise the window
        // could pick up recent files from another folder.
        FormFixture::SetUp();
        ASSERT_TRUE(pattern().toImage().save(path("pattern.bmp"), "BMP"));
        // Opening also puts pattern.bmp on the recent files list, which the tests of that list
        // count on.
        form->OpenAtStart(path("pattern.bmp"));
        ASSERT_EQ(picture(), pattern());
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    void flipRotate(Choice choice) {
        // Returning true stands for a dialog closed with OK. The script stays installed after the
        // call, so it captures the choice by value.
        form->FlipRotateDialog1.setScript([choice](doodle::FlipRotateDialog& d) {
            d.Chosen = choice;
            return true;
        });
        form->mmiFlipRotate->trigger();
    }
    void attributes(const QString& width, const QString& height) {
        form->AttributesDialog1.setScript([this, width, height](doodle::AttributesDialog& d) {
            // Read before the script overwrites it, to keep what the dialog offered at first.
            shownWidth = d.WidthText;
            d.WidthText = width;
            d.HeightText = height;
            return true;
        });
        form->mmiAttributes->trigger();
    }
    void stretchSkew(int across, int down, bool smooth, int skewAcross = 0, int skewDown = 0) {
        form->StretchSkewDialog1.setScript([=](doodle::StretchSkewDialog& d) {
            d.HorizontalStretch = across;
            d.VerticalStretch = down;
            d.Smooth = smooth;
            d.HorizontalSkew = skewAcross;
            d.VerticalSkew = skewDown;
            return true;
        });
        form->mmiStretchSkew->trigger();
    }
    // A selection dragged with the selection tool.
    void select(QPoint from, QPoint to) {
        // Leaves the selection tool chosen and the outline shown in the picture's own pixels.
        // Comparing the whole picture therefore needs pictureBeneathOutline() first.
        chooseTool(form->sbRectSelect);
        drag({from, to});
    }
    // The picture without the outline: another tool takes it off.
    Bitmap pictureBeneathOutline() {
        chooseTool(form->sbLine);
        return picture();
    }
    void undo() { form->mmiUndo->trigger(); }
    void redo() { form->mmiRedo->trigger(); }

    // Both folders last as long as one test. The settings in config thus survive a new window
    // within a test but do not reach the next test.
    QTemporaryDir dir, config;
    QString shownWidth;
};

TEST_F(PictureTest, TheImageMenuAndTheNewEditItemsHaveTheirCaptionsAndShortcuts) {
    struct Item {
        QAction* action;
        const char* caption;
        QKeySequence shortcut;
    };
    for (const Item& item : {Item{form->mmiSelectAll, "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A)},
                             Item{form->mmiCrop, "Cr&op to Selection", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X)},
                             Item{form->mmiAttributes, "&Attributes...", QKeySequence(Qt::CTRL | Qt::Key_E)},
                             Item{form->mmiStretchSkew, "&Stretch/Skew...", QKeySequence(Qt::CTRL | Qt::Key_W)},
                             Item{form->mmiFlipRotate, "&Flip/Rotate...", QKeySequence(Qt::CTRL | Qt::Key_R)},
                             Item{form->mmiInvertColours, "&Invert Colours", QKeySequence(Qt::CTRL | Qt::Key_I)}}) {
        EXPECT_EQ(item.action->text(), item.caption);
        EXPECT_EQ(item.action->shortcut(), item.shortcut) << item.caption;
    }
    EXPECT_EQ(form->mmiImage->title(), "&Image");
    // Attributes, Stretch/Skew, Flip/Rotate and Invert. The count takes in separators too, so
    // there can be none.
    EXPECT_EQ(form->mmiImage->actions().size(), 4);
}

TEST_F(PictureTest, SelectAllShowsTheOutlineOnTheBorderAndSelectsEveryPixel) {
    form->mmiSelectAll->trigger();
    EXPECT_EQ(form->CurrentTool, TPadTool::ptRectSelect);
    EXPECT_TRUE(form->SelectionShown);
    EXPECT_EQ(form->stbMain->panelText(2), QString("%1 x %2").arg(Width).arg(Height));
    // The dotted outline inverts about every other border pixel, as the selection tool draws it.
    int dots = 0;
    // Only the top row is counted, and loosely: more than 10 and fewer than 41 of its pixels must
    // differ, which leaves the phase of the dots open.
    for (int x = 0; x < Width; ++x) dots += picture().pixel(x, 0) != pattern().pixel(x, 0);
    EXPECT_GT(dots, Width / 4);
    EXPECT_LT(dots, Width);
    // Everything within the border must be untouched, so the outline is drawn on the outermost
    // pixels only.
    EXPECT_EQ(doodle::copyPart(picture(), {1, 1, Width - 1, Height - 1}),
              doodle::copyPart(pattern(), {1, 1, Width - 1, Height - 1}));
    // Called directly as the Edit menu's handler, before Copy's state is read.
    form->mmiEditClick();
    EXPECT_TRUE(form->mmiCopy->isEnabled());
    form->mmiInvertColours->trigger();  // the border too
    Bitmap inverted = pattern();
    // The full rectangle, border included. An ordinary selection leaves its outline's pixels out
    // of a change, but selecting everything must take in the pixels under the outline as well.
    doodle::invertColours(inverted, {0, 0, Width, Height});
    EXPECT_TRUE(form->SelectionShown);
    form->mmiCrop->trigger();  // of everything: the picture stays, the outline goes
    EXPECT_FALSE(form->SelectionShown);
    // An exact match also shows that no dot of the outline stayed behind after the crop.
    EXPECT_EQ(picture(), inverted);
}

TEST_F(PictureTest, RotatingAllOfThePictureTurnsThePictureAndSelectsAllOfItAgain) {
    form->mmiSelectAll->trigger();
    flipRotate(Choice::Rotate90);
    EXPECT_TRUE(form->SelectionShown);
    // The sides are swapped: a 41 x 29 picture becomes 29 x 41, and the outline follows it to the
    // new corner.
    EXPECT_EQ(form->DragEnd, (doodle::Point{Height, Width}));
    EXPECT_EQ(pictureBeneathOutline(), doodle::rotated(pattern(), doodle::Rotation::by90));
    undo();
    EXPECT_EQ(picture(), pattern());
}

TEST_F(PictureTest, CropKeepsTheInteriorAndUndoGivesBackSizeAndPixels) {
    select({5, 4}, {25, 14});
    // Cleared by hand, so that the true checked below can only come from the crop.
    form->Modified = false;
    form->mmiCrop->trigger();
    // The outline lies on columns 5 and 24 and rows 4 and 13. The crop keeps what is within,
    // columns 6 to 23 and rows 5 to 12, so 18 x 8 pixels.
    EXPECT_EQ(picture(), doodle::copyPart(pattern(), {6, 5, 24, 13}));
    EXPECT_TRUE(form->Modified);
    EXPECT_FALSE(form->SelectionShown);
    undo();
    EXPECT_EQ(picture(), pattern());
    redo();
    EXPECT_EQ(picture(), doodle::copyPart(pattern(), {6, 5, 24, 13}));
}

TEST_F(PictureTest, CropReachingPastThePictureTakesWhatLiesInsideAndNeedsASelection) {
    form->mmiCrop->trigger();  // nothing selected: nothing happens
    EXPECT_EQ(picture(), pattern());
    select({30, 20}, {60, 50});
    form->mmiCrop->trigger();
    // The selection runs on to (60, 50), past the 41 x 29 picture. The crop is limited to what
    // exists, 10 x 8 pixels, and is not filled up with white.
    EXPECT_EQ(picture(), doodle::copyPart(pattern(), {31, 21, Width, Height}));
}

TEST_F(PictureTest, AttributesRefusesBadSizesWithAClearMessageAndChangesNothing) {
    form->Modified = false;
    // Zero, a negative number, text, nothing at all, one side too long, and two sides that
    // multiply to 1,073,741,824 pixels.
    const char* bad[][2] = {{"0", "10"}, {"10", "-3"}, {"abc", "10"}, {"", ""}, {"40000", "10"}, {"32768", "32768"}};
    for (const auto& size : bad) {
        // Emptied for each pair, so that exactly one message must come from each.
        errors.clear();
        attributes(size[0], size[1]);
        ASSERT_EQ(errors.size(), 1) << size[0] << " x " << size[1];
        EXPECT_TRUE(errors[0].contains("pixels")) << errors[0].toStdString();
        EXPECT_EQ(picture(), pattern());
        EXPECT_FALSE(form->Modified);
        EXPECT_FALSE(form->History().canUndo());
    }
    EXPECT_EQ(shownWidth, QString::number(Width));  // the dialog shows the picture's size
}

TEST_F(PictureTest, AttributesGrowsWithWhiteCutsAtRightAndBottomAndNewKeepsTheSize) {
    attributes("50", "20");
    // Columns 41 to 49 are new and rows 20 to 28 are cut off. The pattern's first 20 rows are
    // placed over a new bitmap, whose initial colour fills the added columns.
    Bitmap expected(50, 20);
    doodle::placePart(expected, doodle::copyPart(pattern(), {0, 0, Width, 20}), 0, 0);
    EXPECT_EQ(picture(), expected);
    EXPECT_TRUE(form->Modified);
    attributes("7", "33");
    Bitmap second(7, 33);
    // Built from the picture after the first change and not from the pattern: the rows cut off
    // then do not come back when the height grows to 33.
    doodle::placePart(second, doodle::copyPart(expected, {0, 0, 7, 20}), 0, 0);
    EXPECT_EQ(picture(), second);
    undo();
    EXPECT_EQ(picture(), expected);
    undo();
    EXPECT_EQ(picture(), pattern());
    form->mmiNewFile->trigger();  // answered No
    // New takes the size last set through Attributes, 7 x 33, although the two undos have brought
    // the picture itself back to 41 x 29.
    EXPECT_EQ(picture(), whitePicture(7, 33));
}

TEST_F(PictureTest, FlipRotateAndInvertTheWholePictureEachOneUndoStep) {
    struct Case {
        Choice choice;
        Bitmap expected;
    };
    Bitmap flippedH = pattern(), flippedV = pattern();
    doodle::flipHorizontal(flippedH, {0, 0, Width, Height});
    doodle::flipVertical(flippedV, {0, 0, Width, Height});
    const Case cases[] = {{Choice::FlipHorizontal, flippedH},
                          {Choice::FlipVertical, flippedV},
                          {Choice::Rotate90, doodle::rotated(pattern(), doodle::Rotation::by90)},
                          {Choice::Rotate180, doodle::rotated(pattern(), doodle::Rotation::by180)},
                          {Choice::Rotate270, doodle::rotated(pattern(), doodle::Rotation::by270)}};
    for (const Case& c : cases) {
        // Reset for each case, so the check below is about this one change.
        form->Modified = false;
        flipRotate(c.choice);
        EXPECT_EQ(picture(), c.expected) << int(c.choice);
        EXPECT_TRUE(form->Modified);
        undo();
        EXPECT_EQ(picture(), pattern()) << int(c.choice);
    }
    for (int i = 0; i < 4; ++i) flipRotate(Choice::Rotate90);
    EXPECT_EQ(picture(), pattern());
    // The changes in the loop were all undone, and the first new turn ended their redo, so exactly
    // the four turns are counted.
    EXPECT_EQ(form->History().undoCount(), 4u);
    form->mmiInvertColours->trigger();
    Bitmap inverted = pattern();
    doodle::invertColours(inverted, {0, 0, Width, Height});
    EXPECT_EQ(picture(), inverted);
    // Inverting twice gives back every colour, so no undo is needed to return to the pattern.
    form->mmiInvertColours->trigger();
    EXPECT_EQ(picture(), pattern());
}

TEST_F(PictureTest, WithASelectionOnlyItsInteriorChangesAlsoAtThePicturesEdge) {
    select({30, 20}, {60, 60});  // interior from (31, 21) to the picture's corner
    form->mmiInvertColours->trigger();
    Bitmap expected = pattern();
    doodle::invertColours(expected, {31, 21, Width, Height});
    EXPECT_TRUE(form->SelectionShown);
    // The inversion is already a step, so the flip is counted relative to it.
    const std::size_t steps = form->History().undoCount();
    flipRotate(Choice::FlipHorizontal);
    // The flip mirrors within the part of the selection that lies inside the picture: column 31
    // changes places with column 40. Mirroring about the middle of the whole outline, which
    // reaches to 60, would give another result.
    doodle::flipHorizontal(expected, {31, 21, Width, Height});
    EXPECT_EQ(form->History().undoCount(), steps + 1);
    EXPECT_EQ(pictureBeneathOutline(), expected);
    undo();
    undo();
    EXPECT_EQ(picture(), pattern());
}

TEST_F(PictureTest, RotatingASelectionPutsTheTurnedBlockAtItsCornerAndMovesTheOutline) {
    select({4, 2}, {15, 8});  // interior 9 x 4 at (5, 3)
    flipRotate(Choice::Rotate90);
    Bitmap expected = pattern();
    // White goes down first and the turned block over it. The 9 x 4 and 4 x 9 blocks share their
    // top left corner, so in the other order the white would wipe out the shared part, columns 5
    // to 8 of rows 3 to 6.
    doodle::fillPart(expected, {5, 3, 14, 7}, colours::white);
    doodle::placePart(expected, doodle::rotated(doodle::copyPart(pattern(), {5, 3, 14, 7}), doodle::Rotation::by90), 5,
                      3);
    EXPECT_EQ(form->DragStart, (doodle::Point{4, 2}));
    // One pixel past the block on each axis: 5 + 4 + 1 = 10 and 3 + 9 + 1 = 13. The start stays
    // one pixel before the interior's corner.
    EXPECT_EQ(form->DragEnd, (doodle::Point{10, 13}));  // round the 4 x 9 block
    form->mmiEditClick();
    EXPECT_TRUE(form->mmiCopy->isEnabled());
    EXPECT_EQ(pictureBeneathOutline(), expected);
    undo();
    EXPECT_EQ(picture(), pattern());
}

TEST_F(PictureTest, StretchAndSkewChangeTheSizeAndUndoExactly) {
    stretchSkew(50, 50, true);
    // Half of 41 is 20.5 and half of 29 is 14.5; both are rounded up, to 21 and 15.
    EXPECT_EQ(picture(), doodle::stretched(pattern(), 21, 15, doodle::StretchFilter::smooth));
    undo();
    stretchSkew(200, 100, false);
    EXPECT_EQ(picture(), doodle::stretched(pattern(), 82, 29, doodle::StretchFilter::nearest));
    undo();
    stretchSkew(100, 100, true, 45, 0);
    // At 45 degrees each row is shifted one pixel further than its neighbour, so 29 rows add 28
    // columns: 41 + 28 = 69. The bottom row stays at the left and the top row starts at column 28.
    EXPECT_EQ(picture().width(), Width + Height - 1);
    EXPECT_EQ(picture().pixel(Height - 1, 0), pattern().pixel(0, 0));  // the top row moved right
    undo();
    EXPECT_EQ(picture(), pattern());
    // Three changes and three undos leave nothing, so each change was a single step.
    EXPECT_FALSE(form->History().canUndo());
}

TEST_F(PictureTest, StretchingASelectionGrowsItsBlockFromTheCornerClippedAtThePicturesEdge) {
    select({19, 9}, {30, 16});    // interior 9 x 5 at (20, 10)
    stretchSkew(300, 50, false);  // to 27 x 3 (2.5 rounded up)
    const Bitmap block =
        doodle::stretched(doodle::copyPart(pattern(), {20, 10, 29, 15}), 27, 3, doodle::StretchFilter::nearest);
    Bitmap expected = pattern();
    doodle::fillPart(expected, {20, 10, 29, 15}, colours::white);
    // The block would end at column 47 but the picture has only 41 columns, so the block's last 6
    // are lost.
    doodle::placePart(expected, block, 20, 10);  // reaches past the right edge
    // Follows the block's full size and not the clipped one: 20 + 27 + 1 = 48, which is past the
    // picture's edge, and 10 + 3 + 1 = 14.
    EXPECT_EQ(form->DragEnd, (doodle::Point{48, 14}));
    EXPECT_EQ(pictureBeneathOutline(), expected);
    undo();
    EXPECT_EQ(picture(), pattern());
}

TEST_F(PictureTest, StretchAndSkewRefuseWhatNoPictureCouldHold) {
    errors.clear();
    // Both angles are within the limits, so it is the resulting size that gets refused: at 89
    // degrees each row moves about 57 pixels further than the one before. The two calls after this
    // one fail on the limits themselves.
    stretchSkew(100, 100, true, 89, 89);
    stretchSkew(0, 100, true);
    stretchSkew(100, 100, true, 90, 0);
    // Stops the test if a message is missing, since the lines below index all three.
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[0].contains("too large") || errors[0].contains("not possible")) << errors[0].toStdString();
    EXPECT_EQ(errors[1], "The horizontal stretch 0 is not from 1 to 1000");
    EXPECT_EQ(errors[2], "The horizontal skew 90 is not from -89 to 89");
    EXPECT_EQ(picture(), pattern());
    EXPECT_FALSE(form->History().canUndo());
}

TEST_F(PictureTest, RecentFilesSurviveARestartNewestFirstAtMostEight) {
    form->FileName = path("saved.bmp");
    form->mmiSaveFile->trigger();
    // Saving under a new name puts it in front; pattern.bmp was listed when SetUp opened it.
    QStringList expected{path("saved.bmp"), path("pattern.bmp")};
    EXPECT_EQ(form->RecentFiles().paths(), expected);
    // The new window is constructed before the old one is destroyed, so a list read during
    // construction holds only what the old window had already stored. Storing it on closing would
    // come too late.
    showNewForm();
    EXPECT_EQ(form->RecentFiles().paths(), expected);
    const QList<QAction*> items = form->mmiRecentFiles->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "&1 " + path("saved.bmp"));
    items[1]->trigger();  // opens pattern.bmp again, which becomes the newest
    EXPECT_EQ(form->FileName, path("pattern.bmp"));
    EXPECT_EQ(form->RecentFiles().paths().front(), path("pattern.bmp"));
    for (int i = 0; i < 9; ++i) {
        form->FileName = path(QString("copy%1.bmp").arg(i));
        form->mmiSaveFile->trigger();
    }
    // Nine saves on top of the two names make eleven, and the oldest drop off the end: copy8.bmp
    // down to copy1.bmp remain.
    EXPECT_EQ(form->RecentFiles().paths().size(), 8);
    EXPECT_EQ(form->RecentFiles().paths().front(), path("copy8.bmp"));
}

TEST_F(PictureTest, AMissingRecentFileIsTakenOffTheListWithTheUsualBox) {
    ASSERT_TRUE(QFile::copy(path("pattern.bmp"), path("gone.bmp")));
    form->OpenAtStart(path("gone.bmp"));
    ASSERT_TRUE(QFile::remove(path("gone.bmp")));
    showNewForm();
    errors.clear();
    // The front entry is gone.bmp, the last one opened. A new window still lists it although the
    // file is gone; only the attempt to open it takes it off.
    form->mmiRecentFiles->menu()->actions().front()->trigger();
    EXPECT_EQ(errors, QStringList{"Cannot open file " + path("gone.bmp")});
    EXPECT_EQ(form->RecentFiles().paths(), QStringList{path("pattern.bmp")});
    showNewForm();
    // A second new window shows that the removal was stored too, and not just made in the open
    // window's list.
    EXPECT_EQ(form->RecentFiles().paths(), QStringList{path("pattern.bmp")});
}

}  // namespace
}  // namespace formtest

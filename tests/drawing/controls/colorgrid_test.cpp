// The colour grid: its 16 colours, the foreground and background marks chosen with the mouse
// buttons and moved by dragging, and the keyboard's focus mark.
#include "ColorGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace {

using doodle::ColorGrid;

// googletest builds a new fixture for each test, so the marks are back at their starting cells and
// no test depends on another.
class ColorGridTest : public ::testing::Test {
protected:
    // The size makes every cell a whole 72 by 17 pixels (144 / 2 and 136 / 8), which cellCentre()
    // relies on; another size would send the mouse to the wrong cells.
    void SetUp() override {
        grid.resize(144, 136);
        grid.show();
    }
    // The centre of cell index (2 columns of 72, 8 rows of 17).
    static QPoint cellCentre(int index) { return {(index % 2) * 72 + 36, (index / 2) * 17 + 8}; }
    // Follows Qt's convention: button is the one whose state changed, held the buttons down after
    // the event. A press therefore names its button in both, a release leaves it out of held, and
    // a move passes NoButton. sendEvent() delivers at once, so the result can be checked on the
    // next line.
    void mouse(QEvent::Type type, int index, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(cellCentre(index)), QPointF(grid.mapToGlobal(cellCentre(index))), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&grid, &event);
    }
    ColorGrid grid;
};

TEST_F(ColorGridTest, HoldsTheSixteenStandardColoursTwoToARow) {
    const QColor expected[16] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                 {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                 {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                 {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // Checks that drawing order and hit testing agree: index 9 is column 1, row 4, so its centre
    // is (108, 76) and must map back to 9.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(ColorGrid::colorAt(i), expected[i]) << i;
        EXPECT_EQ(grid.indexAt(cellCentre(i)), i);
    }
    // Just outside the grid there is no cell: column -1 lies left of it, and row 136 is the first
    // below, as the rows run from 0 to 135.
    EXPECT_EQ(grid.indexAt({-1, 5}), -1);
    EXPECT_EQ(grid.indexAt({5, 136}), -1);
}

TEST_F(ColorGridTest, StartsWithForegroundOnDarkRedAndBackgroundOnBlack) {
    EXPECT_EQ(grid.foregroundIndex(), 1);
    EXPECT_EQ(grid.backgroundIndex(), 0);
    EXPECT_EQ(grid.ForegroundColor(), QColor(128, 0, 0));
    EXPECT_EQ(grid.BackgroundColor(), QColor(0, 0, 0));
}

TEST_F(ColorGridTest, LeftButtonChoosesTheForegroundAndRightTheBackground) {
    QSignalSpy changed(&grid, &ColorGrid::changed);
    mouse(QEvent::MouseButtonPress, 9, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 9, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(grid.foregroundIndex(), 9);
    EXPECT_EQ(grid.backgroundIndex(), 0);
    mouse(QEvent::MouseButtonPress, 14, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, 14, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(grid.foregroundIndex(), 9);
    EXPECT_EQ(grid.backgroundIndex(), 14);
    // One signal for each press that chose a new colour; the releases add none.
    EXPECT_EQ(changed.count(), 2);
    // Choosing the colour already chosen changes nothing.
    mouse(QEvent::MouseButtonPress, 14, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ColorGridTest, DraggingWithAButtonHeldMovesThatButtonsMark) {
    QSignalSpy changed(&grid, &ColorGrid::changed);
    mouse(QEvent::MouseButtonPress, 2, Qt::RightButton, Qt::RightButton);
    // Only the held buttons tell which mark a move drags, since the move itself names no button.
    for (int index : {4, 6, 7}) mouse(QEvent::MouseMove, index, Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, 7, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(grid.backgroundIndex(), 7);
    EXPECT_EQ(grid.foregroundIndex(), 1);
    // The press on 2 and the moves to 4, 6 and 7 signal once each; the release on 7 finds that
    // cell already chosen.
    EXPECT_EQ(changed.count(), 4);
    // Without a button held, moving changes nothing.
    mouse(QEvent::MouseMove, 12, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(grid.backgroundIndex(), 7);
    EXPECT_EQ(grid.foregroundIndex(), 1);
}

TEST_F(ColorGridTest, KeyboardMovesTheFocusMarkAndChoosesWithFAndB) {
    struct Case {
        std::vector<Qt::Key> keys;
        int focus, foreground, background;
    };
    // The focus mark starts on cell 0. In the third case Right takes it to 1, Down adds a row of
    // two and gives 3, and F then puts the foreground there while the background stays on 0.
    const Case cases[] = {
        {{Qt::Key_End}, 15, 1, 0},
        {{Qt::Key_End, Qt::Key_Home}, 0, 1, 0},
        {{Qt::Key_Right, Qt::Key_Down, Qt::Key_F}, 3, 3, 0},
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_B}, 4, 1, 4},
        {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}, 0, 1, 0},  // stays within its row
        {{Qt::Key_Up}, 0, 1, 0},                                  // and within the grid
        {{Qt::Key_End, Qt::Key_Down, Qt::Key_F}, 15, 15, 0},
        {{Qt::Key_Space, Qt::Key_Space, Qt::Key_B}, 2, 1, 2},  // Space steps to the next colour
        {{Qt::Key_End, Qt::Key_Space, Qt::Key_F}, 0, 0, 0},    // and wraps round
    };
    for (const Case& c : cases) {
        // Focus and marks would carry over from one case to the next, so each gets its own grid
        // instead of the fixture's.
        ColorGrid fresh;
        fresh.resize(144, 136);
        for (Qt::Key key : c.keys) QTest::keyClick(&fresh, key);
        EXPECT_EQ(fresh.focusIndex(), c.focus) << c.keys.size();
        EXPECT_EQ(fresh.foregroundIndex(), c.foreground) << c.keys.size();
        EXPECT_EQ(fresh.backgroundIndex(), c.background) << c.keys.size();
    }
}

TEST_F(ColorGridTest, MarksAreDrawnOnTheirCells) {
    // Both marks go to the same cell, away from cells 1 and 0 where they start, so those two must
    // come out bare.
    grid.setForegroundIndex(15);
    grid.setBackgroundIndex(15);
    // RGB32 has no transparency, so pixels compare equal to the opaque colours of colorAt().
    const QImage shown = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts the pixels of a cell that differ from its own colour. QRect's right() and bottom()
    // are the last column and row inside, hence the <= in both loops. A count of 0 also means that
    // nothing else, such as a border, is drawn within cellRect().
    auto marked = [&](int index) {
        const QRect cell = grid.cellRect(index);
        int other = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                other += shown.pixelColor(x, y) != ColorGrid::colorAt(index);
        return other;
    };
    EXPECT_GT(marked(15), 0);
    EXPECT_EQ(marked(1), 0);
    EXPECT_EQ(marked(0), 0);
}

}  // namespace

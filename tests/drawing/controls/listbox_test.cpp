// The list control's Click: once per click (on the chosen item too) and per keyboard move,
// never for a choice made by the program.
#include "ListBox.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

// The steps share one list and run in order, each starting from the row the one before left, so
// adding or moving a step changes what later ones must expect.
TEST(ListBoxTest, ClickIsRaisedOncePerClickOrKeyboardMove) {
    doodle::ListBox list;
    list.addItems({"Solid", "Dash", "Dot"});
    list.resize(120, 80);
    list.show();
    QSignalSpy clicks(&list, &doodle::ListBox::Click);
    // An item view takes its mouse events on the viewport, and visualItemRect() is in the
    // viewport's coordinates.
    const auto click = [&](int row) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int clicks;
        int row;
    };
    // At the top, the first Up moves from row 1 to 0 and raises Click; the second cannot move and
    // raises nothing, hence 1.
    const Step steps[] = {
        {"program", [&] { list.setCurrentRow(0); }, 0, 0},
        {"click on another", [&] { click(2); }, 1, 2},
        {"click on the chosen", [&] { click(2); }, 1, 2},
        {"key up", [&] { QTest::keyClick(&list, Qt::Key_Up); }, 1, 1},
        {"key up at the top",
         [&] {
             QTest::keyClick(&list, Qt::Key_Up);
             QTest::keyClick(&list, Qt::Key_Up);
         },
         1, 0},
        {"program again", [&] { list.setCurrentRow(1); }, 0, 1},
    };
    for (const Step& step : steps) {
        // Cleared so that the count covers this step alone.
        clicks.clear();
        step.act();
        EXPECT_EQ(clicks.count(), step.clicks) << step.what;
        EXPECT_EQ(list.currentRow(), step.row) << step.what;
    }
}

}  // namespace

// The main window: start-up state, the tools driven by real mouse events on the drawing
// surface, the tool panel's controls and the handlers' exception boundary.
#include "form_fixture.h"

#include "Unit1.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <string>

namespace formtest {
namespace {

using doodle::BrushStyle;
using doodle::Canvas;
using doodle::PenMode;
using doodle::PenStyle;
namespace colours = doodle::colours;

// The pen colour the form starts with, so it is the expected ink wherever a test leaves the colour
// grid alone.
constexpr Colour Blue = colours::blue;

// The picture a canvas makes of one figure on a white 1024 x 768 picture.
template <class Draw>
Bitmap reference(const doodle::Pen& pen, const doodle::Brush& brush, Draw draw) {
    // The expected picture comes from Canvas itself, so a comparison tests which figure, corners,
    // pen and brush the form ended up using. How Canvas turns them into pixels is pinned down only
    // by the tests that set pixels by hand.
    Bitmap bitmap = whitePicture();
    Canvas canvas(bitmap);
    canvas.setPen(pen);
    canvas.setBrush(brush);
    draw(canvas);
    return bitmap;
}

// Adds nothing to the fixture but a suite name. GoogleTest builds a fresh fixture object for each
// test, so no test may count on what another one drew or chose.
class FormTest : public FormFixture {};

TEST_F(FormTest, EveryControlCarriesItsFormName) {
    const char* names[] = {"MainForm",     "mmMain",
                           "mmiFile",      "mmiNewFile",
                           "mmiOpenFile",  "mmiSaveFile",
                           "mmiSaveAs",    "N1",
                           "Print1",       "N2",
                           "mmiExit",      "Editt",
                           "mmiEdit",      "mmiCut",
                           "mmiCopy",      "mmiPaste",
                           "Help1",        "About1",
                           "stbMain",      "Panel1",
                           "Panel2",       "ToolBar1",
                           "sbLine",       "sbRectangle",
                           "sbEllipse",    "sbRoundRect",
                           "sbRectSelect", "sbFreeForm",
                           "Label1",       "RgGrpFillOptions",
                           "Label2",       "penStyle",
                           "Edit1",        "UpDown1",
                           "cbxBorder",    "pnlFgBgBorder",
                           "pnlFgBgInner", "cgDrawingColors",
                           "sbxMain",      "imgDrawingPad",
                           "pbPasteBox"};
    for (const char* name : names) {
        // findChild searches descendants only, so the form's own name has to be compared
        // separately. An expectation that doesn't stop the test lets one run list every name that
        // is absent.
        const bool found = form->objectName() == name || form->findChild<QObject*>(name) != nullptr;
        EXPECT_TRUE(found) << name;
    }
}

TEST_F(FormTest, MenuItemsHaveTheirCaptionsAndShortcuts) {
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
    };
    // An empty key sequence is an expectation too: those items must have no shortcut, and giving
    // them one makes the test fail.
    const Item items[] = {
        {"mmiNewFile", "&New", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"mmiOpenFile", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mmiSaveFile", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mmiSaveAs", "Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"Print1", "P&rint", {}},
        {"mmiExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"mmiEdit", "E&dit", {}},
        {"mmiCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"mmiCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"mmiPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"About1", "&About", {}},
    };
    for (const Item& item : items) {
        auto* action = form->findChild<QAction*>(item.name);
        // This has to stop the test, because the next two lines dereference the action.
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text(), item.caption) << item.name;
        EXPECT_EQ(action->shortcut(), item.shortcut) << item.name;
    }
    // The top-level entries are menus rather than actions, so their captions are read through
    // title().
    EXPECT_EQ(form->mmiFile->title(), "&File");
    EXPECT_EQ(form->Editt->title(), "&Edit");
    EXPECT_EQ(form->Help1->title(), "&Help");
    EXPECT_TRUE(form->N1->isSeparator());
    EXPECT_TRUE(form->N2->isSeparator());
}

TEST_F(FormTest, StartsWithAWhitePictureAndTheFormsDefaults) {
    EXPECT_EQ(picture(), whitePicture());
    EXPECT_EQ(form->imgDrawingPad->geometry(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(form->windowTitle(), "Doodlebox");
    EXPECT_EQ(form->font().family(), "MS Sans Serif");
    EXPECT_EQ(form->font().pixelSize(), 12);
    EXPECT_EQ(form->CurrentTool, TPadTool::ptLine);
    EXPECT_FALSE(form->Dragging);
    EXPECT_FALSE(form->SelectionShown);
    EXPECT_TRUE(form->BorderFlag);
    EXPECT_FALSE(form->Modified);
    EXPECT_TRUE(form->FileName.isEmpty());
    EXPECT_FALSE(form->PastePending);
    ASSERT_NE(form->PasteBitmap, nullptr);
    EXPECT_TRUE(form->PasteBitmap->isEmpty());
    EXPECT_FALSE(form->pbPasteBox->isEnabled());

    // The drawing tests build their expected pictures from these defaults: solid blue pen, one
    // pixel wide, clear white brush. Changing a default here means changing those pictures as
    // well.
    const doodle::Pen& pen = form->PictureCanvas().pen();
    EXPECT_EQ(pen.colour, Blue);
    EXPECT_EQ(pen.width, 1);
    EXPECT_EQ(pen.style, PenStyle::psSolid);
    EXPECT_EQ(form->PictureCanvas().brush().style, BrushStyle::bsClear);
    EXPECT_EQ(form->PictureCanvas().brush().colour, colours::white);

    EXPECT_EQ(form->Edit1->text(), "1");
    EXPECT_EQ(form->UpDown1->Min(), 1);
    EXPECT_EQ(form->UpDown1->Max(), 2000);
    EXPECT_TRUE(form->cbxBorder->isChecked());
    EXPECT_EQ(form->penStyle->currentRow(), 0);
    // Row 7 matches the clear brush checked above. While it is chosen the inner colour does not
    // reach the brush, which is why the brush is white although the inner panel below is black.
    EXPECT_EQ(form->RgGrpFillOptions->currentRow(), 7);
    EXPECT_EQ(form->RgGrpFillOptions->item(7)->text(), "No Brush");
    EXPECT_EQ(form->pnlFgBgBorder->Color(), QColor(0, 0, 255));
    EXPECT_EQ(form->pnlFgBgInner->Color(), QColor(0, 0, 0));
    EXPECT_EQ(form->cgDrawingColors->foregroundIndex(), 1);
    EXPECT_EQ(form->cgDrawingColors->backgroundIndex(), 0);
    EXPECT_EQ(form->sbLine->toolTip(), "Draw Line");
    EXPECT_EQ(form->sbFreeForm->toolTip(), "Draw Any Form");
    ASSERT_EQ(form->ImageList1.size(), 6u);
    for (const QImage& image : form->ImageList1) EXPECT_EQ(image.size(), QSize(16, 16));
}

TEST_F(FormTest, FirstDragDrawsASolidBlueLineOnePixelWide) {
    // Only the first and last points count for the result. The lines to (40, 60) and (25, 5) are
    // rubber bands that must be gone at the end.
    drag({{10, 20}, {40, 60}, {25, 5}, {30, 20}});
    Bitmap expected = whitePicture();
    // A line leaves out its end point: from (10, 20) to (30, 20) it inks x = 10 to 29, which is 20
    // pixels.
    for (int x = 10; x < 30; ++x) expected.setPixel(x, 20, Blue);
    EXPECT_EQ(picture(), expected);
    EXPECT_TRUE(form->Modified);
    EXPECT_FALSE(form->Dragging);
}

TEST_F(FormTest, RectangleWithNoBrushLeavesOnlyItsOutline) {
    chooseTool(form->sbRectangle);
    drag({{10, 10}, {30, 70}, {200, 5}, {60, 30}, {100, 50}});
    Bitmap expected = whitePicture();
    // The right and bottom edges are exclusive, so a drag from (10, 10) to (100, 50) has its last
    // column at x = 99 and its last row at y = 49. Nothing inside is set, because the starting
    // brush is clear.
    for (int x = 10; x < 100; ++x) {
        expected.setPixel(x, 10, Blue);
        expected.setPixel(x, 49, Blue);
    }
    for (int y = 10; y < 50; ++y) {
        expected.setPixel(10, y, Blue);
        expected.setPixel(99, y, Blue);
    }
    EXPECT_EQ(picture(), expected);
}

TEST_F(FormTest, RectanglesAndEllipsesAreTheSameDraggedInAnyDirection) {
    // Row 0 is the solid brush, so the comparison covers the filled inside as well as the outline.
    clickListRow(form->RgGrpFillOptions, 0);
    // One rectangle, given by each of its four corners as the starting point. The middle point
    // (50, 50) adds a rubber band to each drag.
    const QPoint corners[][2] = {
        {{20, 30}, {90, 70}}, {{90, 70}, {20, 30}}, {{90, 30}, {20, 70}}, {{20, 70}, {90, 30}}};
    for (QToolButton* tool : {form->sbRectangle, form->sbEllipse}) {
        chooseTool(tool);
        Bitmap first;
        for (const auto& [from, to] : corners) {
            // The previous drag marked the picture as modified. Clearing the flag lets New go
            // straight to a blank picture, with no unsaved change to ask about.
            form->Modified = false;
            form->mmiNewFile->trigger();
            drag({from, {50, 50}, to});
            // The first direction supplies the picture the other three are held against, so its
            // own comparison is trivially true.
            if (first.isEmpty()) first = picture();
            EXPECT_EQ(picture(), first) << tool->objectName().toStdString() << " from " << from.x() << "," << from.y();
        }
        // Without this check the test would also pass if no drag drew anything, since blank
        // pictures are equal.
        EXPECT_NE(first, whitePicture());
    }
}

TEST_F(FormTest, ClickWithoutMovementDrawsNothing) {
    press({40, 40});
    release({40, 40});
    EXPECT_EQ(picture(), whitePicture());
    // The picture counts as modified although no pixel differs: the flag follows the mouse press,
    // not a comparison of pictures.
    EXPECT_TRUE(form->Modified);
}

TEST_F(FormTest, RoundedRectangleCornersAreHalfTheFiguresSize) {
    chooseTool(form->sbRoundRect);
    const doodle::Pen pen{Blue, 1, PenStyle::psSolid, PenMode::pmCopy};
    const doodle::Brush brush{colours::white, BrushStyle::bsClear};
    // For a 100 by 60 figure, half the size gives corners of 50 by 30.
    const Bitmap expected = reference(pen, brush, [](Canvas& c) { c.roundRect(0, 0, 100, 60, 50, 30); });
    const Bitmap sharper = reference(pen, brush, [](Canvas& c) { c.roundRect(0, 0, 100, 60, 20, 20); });
    // Shows that the corner size is visible in the pixels at all. If both pictures were equal, the
    // comparisons below could not tell a wrong corner size from the right one.
    ASSERT_NE(expected, sharper);
    // The second pair drags backwards, from bottom right to top left, where the differences
    // between the points are negative. The corners must come out the same.
    for (const auto& [from, to] :
         {std::pair{QPoint(0, 0), QPoint(100, 60)}, std::pair{QPoint(100, 60), QPoint(0, 0)}}) {
        form->Modified = false;
        form->mmiNewFile->trigger();
        drag({from, {70, 20}, to});
        EXPECT_EQ(picture(), expected) << "from " << from.x();
    }
}

TEST_F(FormTest, FreeFormDrawsConnectedSegmentsInCopyModeAfterTheSelectionTool) {
    // The selection tool comes first because it leaves the canvas with another pen: black, dotted
    // and in not-xor mode. The free-form tool has to start from the restored drawing pen, and the
    // check for a white picture makes sure the outline is gone before the stroke begins.
    chooseTool(form->sbRectSelect);
    drag({{500, 500}, {520, 520}});
    chooseTool(form->sbFreeForm);
    ASSERT_EQ(picture(), whitePicture());
    const std::vector<QPoint> stroke = {{200, 200}, {220, 200}, {220, 230}, {210, 240}};
    // Copy mode: the same stroke twice stays drawn (not-xor would wipe it out again).
    drag(stroke);
    drag(stroke);
    Bitmap expected = whitePicture();
    Canvas canvas(expected);
    canvas.pen() = {Blue, 1, PenStyle::psSolid, PenMode::pmCopy};
    canvas.moveTo(200, 200);
    // Each lineTo starts where the last one ended, so the end pixel that one segment leaves out is
    // inked by the next.
    for (size_t i = 1; i < stroke.size(); ++i) canvas.lineTo(stroke[i].x(), stroke[i].y());
    EXPECT_EQ(picture(), expected);
    // Both pixels are the last ones of their segments: (219, 200) just before the turn at (220,
    // 200), and (220, 229) just before the one at (220, 230). They prove that the stroke is really
    // there, whatever the comparison above says.
    EXPECT_EQ(picture().pixel(219, 200), Blue);
    EXPECT_EQ(picture().pixel(220, 229), Blue);
}

// Each mouse move draws one line from the last point, and each line starts the pen's pattern
// afresh, as on the Windows canvas: a stroke of short moves keeps no dash gaps, while one long
// move shows them.
TEST_F(FormTest, DashedFreeFormStrokeDrawsEachMoveAsALineOfItsOwn) {
    chooseTool(form->sbFreeForm);
    clickListRow(form->penStyle, 1);  // dashed
    std::vector<QPoint> stroke;
    // Thirty moves of two pixels each, too short to reach a gap in the pattern, followed by a
    // single move of 100 pixels that is long enough to show several.
    for (int x = 100; x <= 160; x += 2) stroke.push_back({x, 300});
    stroke.push_back({260, 300});
    drag(stroke);
    Bitmap expected = whitePicture();
    Canvas canvas(expected);
    canvas.pen() = {Blue, 1, PenStyle::psDash, PenMode::pmCopy};
    canvas.moveTo(100, 300);
    for (size_t i = 1; i < stroke.size(); ++i) canvas.lineTo(stroke[i].x(), stroke[i].y());
    EXPECT_EQ(picture(), expected);
    int gaps = 0;
    // Counts white pixels in the long move only, x = 160 to 259. A solid line would give 0.
    for (int x = 160; x < 260; ++x) gaps += picture().pixel(x, 300) == doodle::colours::white ? 1 : 0;
    EXPECT_GT(gaps, 10);
}

TEST_F(FormTest, SelectionOutlineIsDottedBlackAndGoesWhenAnotherToolIsChosen) {
    chooseTool(form->sbRectSelect);
    drag({{10, 10}, {80, 90}, {60, 40}});
    EXPECT_TRUE(form->SelectionShown);
    EXPECT_EQ(form->PictureCanvas().pen().style, PenStyle::psDot);
    int black = 0;
    // The top edge of the final outline runs from x = 10 to 59. A solid line would make all 50
    // pixels black and an erased one none, so a count strictly between the limits means dots.
    for (int x = 10; x < 60; ++x) black += picture().pixel(x, 10) == colours::black;
    EXPECT_GT(black, 10);
    EXPECT_LT(black, 50);  // dotted, not solid
    EXPECT_EQ(picture().pixel(30, 25), colours::white);

    // Choosing another tool must do two things: wipe the outline off the picture and give the pen
    // back its own style and colour.
    chooseTool(form->sbRectangle);
    EXPECT_FALSE(form->SelectionShown);
    EXPECT_EQ(picture(), whitePicture());
    EXPECT_EQ(form->PictureCanvas().pen().style, PenStyle::psSolid);
    EXPECT_EQ(form->PictureCanvas().pen().colour, Blue);
}

TEST_F(FormTest, SelectionOutlineGoesExactlyEvenAfterThePenChanged) {
    chooseTool(form->sbRectSelect);
    drag({{10, 10}, {60, 40}});
    // Not-xor removes an outline only when it is drawn again with the very same pen. Here width
    // and style change while the outline is showing, so erasing it with the current pen, now 9
    // wide and solid, would leave marks.
    typePenWidth("9");
    clickListRow(form->penStyle, 0);
    // Makes sure the pen really changed. Otherwise the test would prove no more than the plain
    // case.
    ASSERT_EQ(form->PictureCanvas().pen().width, 9);
    chooseTool(form->sbLine);
    EXPECT_EQ(picture(), whitePicture());
}

TEST_F(FormTest, NewSelectionDragRemovesTheOldOutline) {
    chooseTool(form->sbRectSelect);
    drag({{10, 10}, {60, 40}});
    // Two outlines that don't touch: if the second drag forgot the first one, (10, 10)-(60, 40)
    // would still be on the picture after the tool change.
    drag({{100, 100}, {150, 130}});
    chooseTool(form->sbRectangle);
    EXPECT_EQ(picture(), whitePicture());
}

TEST_F(FormTest, SelectionInteriorTakesTheBrushWhenBorderWasCheckedAtTheLastBrushClick) {
    form->cgDrawingColors->setBackgroundIndex(9);  // red inner colour
    struct Case {
        bool border;
        Colour interior;
    };
    for (const Case& c : {Case{true, colours::red}, Case{false, colours::white}}) {
        // The box is set before the brush row is clicked because the flag is expected to follow at
        // that click. In the second round row 0 is already current, so the click has to count even
        // though the row doesn't change.
        form->cbxBorder->setChecked(c.border);
        clickListRow(form->RgGrpFillOptions, 0);
        EXPECT_EQ(form->BorderFlag, c.border);
        chooseTool(form->sbRectSelect);
        // Worked through for red: white (255, 255, 255) xor red (255, 0, 0) is (0, 255, 255), and
        // its inverse is (255, 0, 0). With the border unchecked the inside stays white, so the
        // brush has not been applied.
        drag({{10, 10}, {60, 40}});
        // Not-xor of red on white is red.
        EXPECT_EQ(picture().pixel(30, 25), c.interior) << "border " << c.border;
        chooseTool(form->sbLine);
        EXPECT_EQ(picture(), whitePicture());
    }
}

TEST_F(FormTest, MouseDownWithTheSelectionToolMarksThePictureModified) {
    chooseTool(form->sbRectSelect);
    press({50, 50});
    // Checked between press and release: the press alone sets the flag, before there is any
    // movement and although the picture ends up white.
    EXPECT_TRUE(form->Modified);
    release({50, 50});
    EXPECT_EQ(picture(), whitePicture());
}

TEST_F(FormTest, RightButtonDrawsLikeTheLeft) {
    for (QToolButton* tool : {form->sbLine, form->sbRectangle, form->sbEllipse}) {
        chooseTool(tool);
        form->Modified = false;
        form->mmiNewFile->trigger();
        // The left button's drag gives the picture that the right button's has to match. It is
        // checked against the blank picture too, so two empty results don't pass as equal.
        drag({{10, 10}, {50, 80}, {70, 40}}, Qt::LeftButton);
        const Bitmap left = picture();
        form->Modified = false;
        form->mmiNewFile->trigger();
        drag({{10, 10}, {50, 80}, {70, 40}}, Qt::RightButton);
        EXPECT_EQ(picture(), left) << tool->objectName().toStdString();
        EXPECT_NE(left, whitePicture());
    }
}

TEST_F(FormTest, StatusBarShowsThePositionWhetherOrNotDragging) {
    move({0, 0});
    EXPECT_EQ(form->stbMain->panelText(1), "X:0,Y:0");
    move({37, 5});
    EXPECT_EQ(form->stbMain->panelText(1), "X:37,Y:5");
    // With a button down a move also draws, and the position must be shown all the same.
    press({37, 5});
    move({8, 90});
    EXPECT_EQ(form->stbMain->panelText(1), "X:8,Y:90");
    release({8, 90});
}

TEST_F(FormTest, ReleaseAwayFromTheLastMoveLeavesNoRubberBand) {
    chooseTool(form->sbRectangle);
    press({10, 10});
    // The last band reaches (60, 40) while the release comes at (100, 50). The release must erase
    // the band where it was drawn and put the final figure at its own point.
    move({60, 40});
    release({100, 50});
    const doodle::Pen pen{Blue, 1, PenStyle::psSolid, PenMode::pmCopy};
    EXPECT_EQ(picture(),
              reference(pen, {colours::white, BrushStyle::bsClear}, [](Canvas& c) { c.rectangle(10, 10, 100, 50); }));
}

TEST_F(FormTest, SecondButtonRestartsTheDragWithoutATrace) {
    chooseTool(form->sbRectangle);
    press({10, 10});
    move({50, 50});
    // A press while the left button is still down begins a new drag at (100, 100). The band from
    // (10, 10) to (50, 50) has to be erased first, or it would stay on the picture.
    press({100, 100}, Qt::RightButton);
    move({120, 130});
    release({120, 130}, Qt::RightButton);
    // The drag ended with the right button's release, so this late release of the left one must
    // add nothing.
    release({120, 130}, Qt::LeftButton);
    const doodle::Pen pen{Blue, 1, PenStyle::psSolid, PenMode::pmCopy};
    EXPECT_EQ(picture(), reference(pen, {colours::white, BrushStyle::bsClear},
                                   [](Canvas& c) { c.rectangle(100, 100, 120, 130); }));
}

// Whatever the tool, pen and brush, the rubber bands of a drag (also far outside the picture)
// leave nothing behind: the picture ends as the final shape alone.
TEST_F(FormTest, RubberBandsLeaveNoTraceForEveryToolPenAndBrush) {
    struct Tool {
        QToolButton* button;
        void (*draw)(Canvas&);
    };
    // Each function draws the figure that the drag below should end in, from (40, 30) to (300,
    // 200). The corner sizes of the rounded rectangle are half of start minus end: (40 - 300) / 2
    // = -130 and (30 - 200) / 2 = -85.
    const Tool tools[] = {
        {form->sbLine,
         [](Canvas& c) {
             c.moveTo(40, 30);
             c.lineTo(300, 200);
         }},
        {form->sbRectangle, [](Canvas& c) { c.rectangle(40, 30, 300, 200); }},
        {form->sbEllipse, [](Canvas& c) { c.ellipse(40, 30, 300, 200); }},
        {form->sbRoundRect, [](Canvas& c) { c.roundRect(40, 30, 300, 200, -130, -85); }},
    };
    struct Attributes {
        int width;
        int penRow;
        int brushRow;
    };
    // Width, pen row and brush row. The set mixes patterned pens of width 1, pens 40 wide whose
    // bands overlap heavily, hatched brushes and width 0. Each of the four tools goes through all
    // seven, which makes 28 drags.
    const Attributes attributes[] = {{1, 1, 7}, {1, 2, 0}, {1, 3, 3}, {40, 0, 0}, {40, 4, 4}, {3, 0, 6}, {0, 0, 7}};
    for (const Tool& tool : tools) {
        for (const Attributes& a : attributes) {
            form->Modified = false;
            form->mmiNewFile->trigger();
            chooseTool(tool.button);
            typePenWidth(QString::number(a.width));
            clickListRow(form->penStyle, a.penRow);
            clickListRow(form->RgGrpFillOptions, a.brushRow);
            // The path leaves the picture on several sides, comes back through its own starting
            // point, where the figure has no size, and only then goes to the final corner.
            drag({{40, 30}, {90, 90}, {-5000, -3000}, {2000, 100}, {150, 4000}, {40, 30}, {260, 220}, {300, 200}});
            // The cast relies on the rows of the pen list standing in the order of the PenStyle
            // values. Reordering either one breaks it.
            const doodle::Pen pen{Blue, a.width, static_cast<PenStyle>(a.penRow), PenMode::pmCopy};
            // Brush styles listed by row of the fill list, so a row number is looked up here
            // instead of being cast as the pen's is.
            const BrushStyle styles[] = {BrushStyle::bsSolid,      BrushStyle::bsBDiagonal, BrushStyle::bsFDiagonal,
                                         BrushStyle::bsCross,      BrushStyle::bsDiagCross, BrushStyle::bsVertical,
                                         BrushStyle::bsHorizontal, BrushStyle::bsClear};
            // Rows 0 to 6 take the inner colour, still the black it starts with. Row 7 is the
            // clear brush, expected with white.
            const doodle::Brush brush{a.brushRow == 7 ? colours::white : colours::black, styles[a.brushRow]};
            EXPECT_EQ(picture(), reference(pen, brush, tool.draw))
                << tool.button->objectName().toStdString() << " width " << a.width << " pen " << a.penRow << " brush "
                << a.brushRow;
        }
    }
}

TEST_F(FormTest, ColourGridSetsTheBorderAndInnerColours) {
    form->cgDrawingColors->setForegroundIndex(9);
    EXPECT_EQ(form->pnlFgBgBorder->Color(), QColor(255, 0, 0));
    EXPECT_EQ(form->PictureCanvas().pen().colour, colours::red);
    // With "No Brush" chosen the brush colour stays as it was.
    form->cgDrawingColors->setBackgroundIndex(10);
    EXPECT_EQ(form->pnlFgBgInner->Color(), QColor(0, 255, 0));
    EXPECT_EQ(form->PictureCanvas().brush().colour, colours::white);
    // Clicking a real brush row picks up the inner colour chosen while "No Brush" was active, so
    // the green of index 10 reaches the brush only now.
    clickListRow(form->RgGrpFillOptions, 3);
    EXPECT_EQ(form->PictureCanvas().brush().colour, colours::green);
    EXPECT_EQ(form->PictureCanvas().brush().style, BrushStyle::bsCross);
    // The selection tool keeps its black pen whatever the grid says.
    chooseTool(form->sbRectSelect);
    form->cgDrawingColors->setForegroundIndex(12);
    EXPECT_EQ(form->PictureCanvas().pen().colour, colours::black);
}

TEST_F(FormTest, UpDownStepsWithinItsRangeFromTheTextShown) {
    struct Case {
        const char* text;
        int direction;
        const char* expectedText;
        int expectedWidth;
    };
    // Text, direction, then the text and width expected. "1" going down and "2000" going up stay
    // where they are at the ends of the range, and 999 to 1000 shows that no thousands separator
    // gets in.
    const Case cases[] = {{"999", +1, "1000", 1000},
                          {"1", +1, "2", 2},
                          {"1", -1, "1", 1},
                          {"2000", +1, "2000", 2000},
                          {"17", -1, "16", 16}};
    for (const Case& c : cases) {
        // The text is typed first, so the step has to start from what the field shows and not from
        // where the buttons last left it.
        typePenWidth(c.text);
        QTest::mouseClick(c.direction > 0 ? form->UpDown1->upButton() : form->UpDown1->downButton(), Qt::LeftButton);
        EXPECT_EQ(form->Edit1->text(), c.expectedText) << c.text;
        EXPECT_EQ(form->PictureCanvas().pen().width, c.expectedWidth) << c.text;
    }
    typePenWidth("41");
    // The Up key in the field must step like the button: 41 becomes 42.
    QTest::keyClick(form->Edit1, Qt::Key_Up);
    EXPECT_EQ(form->Edit1->text(), "42");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FormTest, PenWidthFieldTakesIntegersAndReportsOtherText) {
    struct Case {
        const char* text;
        int expectedWidth;
        const char* expectedError;
    };
    // The cases run in order on one pen, so an expected width may come from an earlier row: "abc",
    // "-5" and the empty text all leave the 25 in place. A negative number is refused silently,
    // while text that is no integer is refused with an error.
    const Case cases[] = {{"25", 25, nullptr}, {"abc", 25, "'abc' is not a valid integer value"},
                          {"-5", 25, nullptr}, {"", 25, "'' is not a valid integer value"},
                          {"0", 0, nullptr},   {"1.5", 0, "'1.5' is not a valid integer value"},
                          {"7", 7, nullptr}};
    for (const Case& c : cases) {
        // The list keeps growing over a test, so it is emptied to hold just this case's message.
        errors.clear();
        typePenWidth(c.text);
        EXPECT_EQ(form->PictureCanvas().pen().width, c.expectedWidth) << c.text;
        if (c.expectedError) EXPECT_EQ(errors, QStringList{c.expectedError});
        else EXPECT_TRUE(errors.isEmpty()) << c.text;
    }
}

TEST_F(FormTest, PenWidthZeroDrawsOnePixelLines) {
    typePenWidth("0");
    drag({{100, 100}, {140, 100}});
    Bitmap expected = whitePicture();
    // The end point is left out at width 0 as well: x = 100 to 139.
    for (int x = 100; x < 140; ++x) expected.setPixel(x, 100, Blue);
    EXPECT_EQ(picture(), expected);
}

TEST_F(FormTest, TypedWidthBeyondTheUpDownsRangeIsUsedAndClipped) {
    // The range of 1 to 2000 binds the up and down buttons, not typed text. A line this wide
    // reaches about 50000 pixels to either side, far past every corner, so the whole picture turns
    // blue.
    typePenWidth("100000");
    EXPECT_EQ(form->PictureCanvas().pen().width, 100000);
    drag({{500, 300}, {520, 310}});
    EXPECT_EQ(picture(), Bitmap(1024, 768, Blue));
    EXPECT_TRUE(errors.isEmpty());
}

// Counts what the drawing surface repaints.
class PaintSpy : public QObject {
public:
    QRegion painted;
    // Returning false passes the event on, so the surface still paints as usual while it is being
    // watched.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(FormTest, SurfaceRepaintsOnlyWhatADragChanged) {
    // Delivers paint events left over from start-up before the spy is installed. They would
    // otherwise count as part of the drag and could cover the whole surface.
    QCoreApplication::processEvents();
    PaintSpy spy;
    pad()->installEventFilter(&spy);
    chooseTool(form->sbRectangle);
    drag({{300, 300}, {320, 310}, {330, 320}});
    // Repaints requested during the drag may still be queued, so they are delivered while the spy
    // is listening.
    QCoreApplication::processEvents();
    pad()->removeEventFilter(&spy);
    ASSERT_FALSE(spy.painted.isEmpty());
    // The drag covers (300, 300) to (330, 320). The allowed area, x 290 to 339 and y 290 to 329,
    // leaves a margin of about ten pixels, far too little for a full repaint to pass.
    EXPECT_TRUE(QRect(290, 290, 50, 40).contains(spy.painted.boundingRect())) << spy.painted.boundingRect().x();
}

TEST_F(FormTest, SurfaceShowsThePictureUnscaled) {
    chooseTool(form->sbRectangle);
    clickListRow(form->RgGrpFillOptions, 0);
    // The three pixels read below are the outline's corner at (0, 0), the black filling at (5, 5)
    // and (10, 10), the first pixel beyond the exclusive edge. Scaling the picture up would push
    // the figure over the last one.
    drag({{0, 0}, {10, 10}});
    const QImage shown = pad()->grab(QRect(0, 0, 12, 12)).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(0, 0, 0));
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(255, 255, 255));
}

// The flags carry each button hint with Qt::CustomizeWindowHint, without which Qt (and with it
// the window manager) gives a window every button of its type again.
TEST_F(FormTest, WindowsHaveTheButtonsOfTheirBorderStyle) {
    const auto buttons = [](QWidget& window) {
        const Qt::WindowFlags flags = window.windowFlags();
        QString shown;
        if (flags & Qt::WindowMinimizeButtonHint) shown += "minimise ";
        if (flags & Qt::WindowMaximizeButtonHint) shown += "maximise ";
        if (flags & Qt::WindowCloseButtonHint) shown += "close";
        return (flags & Qt::CustomizeWindowHint ? shown.trimmed() : QString("the type's own")).toStdString();
    };
    EXPECT_EQ(buttons(*form), "minimise close");
    // Equal minimum and maximum sizes would fix the window's size.
    EXPECT_FALSE(form->minimumSize() == form->maximumSize()) << "the main window stays resizable";
    TAboutBox about(form.get());
    EXPECT_EQ(buttons(about), "close");
    // The message boxes, as they come up.
    std::vector<std::string> boxes;
    // Must be called before the box is opened, because the call that opens it doesn't return until
    // the box closes. The zero timer fires inside the box's own event loop, where the box is the
    // active modal widget; it notes the buttons and closes the box so that the test can go on.
    const auto closeBoxWhenUp = [&] {
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            boxes.push_back(buttons(*box));
            box->close();
        });
    };
    closeBoxWhenUp();
    doodle::ConfirmBox().ask(form.get(), "Confirm", "File has changed, save?");
    // With an empty script the error box comes up as a real window instead of handing its text to
    // a function.
    doodle::ErrorBox::setScript({});
    closeBoxWhenUp();
    doodle::ErrorBox::show("Bitmap image is not valid");
    EXPECT_EQ(boxes, (std::vector<std::string>{"close", "close"}));
}

TEST_F(FormTest, AboutBoxIsOneNonModalDialogThatOkHides) {
    TAboutBox about(form.get());
    // The menu item shows the dialog this global points to, so the test puts its own there.
    AboutBox = &about;
    form->About1->trigger();
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(about.isModal());
    form->About1->trigger();
    // The second trigger must show the same dialog again and not create another child of the form.
    EXPECT_EQ(form->findChildren<TAboutBox*>().size(), 1);
    EXPECT_EQ(about.ProductName->text(), "Doodlebox");
    EXPECT_EQ(about.Version->text(), "Version 1.0");
    EXPECT_TRUE(about.OKButton->isDefault());
    QTest::mouseClick(about.OKButton, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    // The dialog is a local object, so the global is cleared before it would point to something
    // destroyed.
    AboutBox = nullptr;
}

// The box is laid out for 106 pixels per inch; the offscreen screen has 96, so every length
// and font height is 96/106 of the layout's, rounded.
TEST_F(FormTest, AboutBoxIsScaledFromItsLayoutToTheScreen) {
    // The sizes below hold for 96 dots per inch only, so another resolution stops the test here
    // rather than failing line after line.
    ASSERT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), 96);
    TAboutBox about(form.get());
    EXPECT_EQ(about.size(), QSize(270, 193));
    EXPECT_EQ(about.font().family(), "MS Sans Serif");
    EXPECT_EQ(about.font().pixelSize(), 11);
    EXPECT_EQ(about.ProductName->font().family(), "MS Sans Serif");
    EXPECT_EQ(about.ProductName->font().pixelSize(), 12);
    EXPECT_EQ(about.Version->font().pixelSize(), 11);
    EXPECT_EQ(about.Panel1->geometry(), QRect(7, 7, 254, 146));
    EXPECT_EQ(about.ProductName->pos(), QPoint(101, 14));
    EXPECT_EQ(about.Version->pos(), QPoint(104, 36));
    EXPECT_EQ(about.OKButton->geometry(), QRect(101, 163, 68, 23));
    // To the nearest pixel: 10.87 gives 11, 96 stays 96.
    EXPECT_EQ(about.Scaled(12), 11);
    EXPECT_EQ(about.Scaled(106), 96);
}

TEST_F(FormTest, AboutBoxPanelHasALoweredOuterAndARaisedInnerBevel) {
    TAboutBox about(form.get());
    const QImage shown = about.Panel1->grab().toImage();
    const QPalette& p = about.Panel1->palette();
    const int right = shown.width() - 1, bottom = shown.height() - 1;
    // Dark at the top left and light at the bottom right reads as sunken; the reverse, one pixel
    // further in, reads as raised. Two opposite corners per bevel are enough to tell them apart.
    EXPECT_EQ(shown.pixel(0, 0), p.color(QPalette::Dark).rgb());  // outer, lowered
    EXPECT_EQ(shown.pixel(right, bottom), p.color(QPalette::Light).rgb());
    EXPECT_EQ(shown.pixel(1, 1), p.color(QPalette::Light).rgb());  // inner, raised
    EXPECT_EQ(shown.pixel(right - 1, bottom - 1), p.color(QPalette::Dark).rgb());
}

TEST_F(FormTest, AboutBoxHidesOnEnterAndComesForwardAgain) {
    TAboutBox about(form.get());
    AboutBox = &about;
    form->About1->trigger();
    // Showing a window does not make it active at once, so the test waits before sending it a key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    // Return goes to the dialog and not to the button, so it works through OK being the default
    // button.
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
    // The main window is brought to the front so that the second trigger has to activate the
    // dialog as well as show it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->About1->trigger();
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&about));
    EXPECT_TRUE(form->isVisible());
    AboutBox = nullptr;
}

}  // namespace
}  // namespace formtest

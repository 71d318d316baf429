// The painting tools in the window: flood fill, colour picker, eraser; the pressed tool
// button, the selection's size in the status bar and custom colours.
#include "form_fixture.h"

#include "ToolButtons.h"

#include <QButtonGroup>

namespace formtest {
namespace {

using doodle::Rect;
namespace colours = doodle::colours;

class PaintTools : public FormFixture {
protected:
    void undo() { form->mmiUndo->trigger(); }
    // Every pixel inside r has colour c.
    bool filled(const Rect& r, Colour c) const {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (picture().pixel(x, y) != c) return false;
        return true;
    }
    // Pixels outside r that differ from b.
    int changedOutside(const Rect& r, const Bitmap& b) const {
        int count = 0;
        for (int y = 0; y < picture().height(); ++y)
            for (int x = 0; x < picture().width(); ++x)
                if ((x < r.left || x >= r.right || y < r.top || y >= r.bottom) &&
                    picture().pixel(x, y) != b.pixel(x, y))
                    ++count;
        return count;
    }
    void paintPixel(QPoint p, Colour c) { form->Picture().setPixel(p.x(), p.y(), c); }
};

TEST_F(PaintTools, PickerTakesTheClickedColourForTheButtonsPanel) {
    struct Case {
        Qt::MouseButton button;
        QPoint at;
        Colour colour;
    };
    const Case cases[] = {
        {Qt::LeftButton, {0, 767}, colours::white},
        {Qt::RightButton, {1023, 767}, doodle::rgb(250, 1, 128)},
        {Qt::LeftButton, {5, 5}, doodle::rgb(12, 200, 77)},
    };
    chooseTool(form->sbColorPicker);
    for (const Case& c : cases) {
        paintPixel(c.at, c.colour);
        const QColor otherBefore = (c.button == Qt::LeftButton ? form->pnlFgBgInner : form->pnlFgBgBorder)->Color();
        const Bitmap before = picture();
        drag({c.at}, c.button);
        const auto* panel = c.button == Qt::LeftButton ? form->pnlFgBgBorder : form->pnlFgBgInner;
        EXPECT_EQ(panel->Color(), QColor::fromRgb(c.colour));
        EXPECT_EQ((c.button == Qt::LeftButton ? form->pnlFgBgInner : form->pnlFgBgBorder)->Color(), otherBefore);
        EXPECT_EQ(picture(), before);
    }
    EXPECT_FALSE(form->Modified) << "looking at the picture does not change it";
    // The pen now draws in the picked border colour.
    chooseTool(form->sbLine);
    drag({{100, 100}, {110, 100}});
    EXPECT_EQ(picture().pixel(105, 100), doodle::rgb(12, 200, 77));
}

TEST_F(PaintTools, FillPaintsTheClickedSurfaceAndIsOneUndoStep) {
    chooseTool(form->sbRectangle);  // a blue outline, no brush
    drag({{10, 10}, {60, 40}});
    const Bitmap outlined = picture();
    chooseTool(form->sbFloodFill);
    const auto steps = form->History().undoCount();
    // "No Brush" is chosen: the fill is solid, in the inner colour (black) with the left button.
    drag({{30, 20}});
    EXPECT_TRUE(filled({11, 11, 59, 39}, colours::black));
    EXPECT_EQ(changedOutside({11, 11, 59, 39}, outlined), 0);
    EXPECT_EQ(form->History().undoCount(), steps + 1);
    // The right button fills with the border colour (blue): here all around the outline.
    drag({{5, 5}}, Qt::RightButton);
    EXPECT_TRUE(filled({0, 0, 1024, 10}, colours::blue));
    EXPECT_TRUE(filled({61, 0, 1024, 768}, colours::blue));
    EXPECT_EQ(picture().pixel(30, 20), colours::black);
    undo();
    undo();
    EXPECT_EQ(picture(), outlined);
}

TEST_F(PaintTools, HatchedFillKeepsThePicturesPhase) {
    clickListRow(form->RgGrpFillOptions, 3);  // Cross
    chooseTool(form->sbFloodFill);
    drag({{500, 400}});
    // The cross hatch's lines lie on rows 3 and columns 4 (mod 8) counted from the picture's
    // origin, wherever the click was; between them the white stays.
    EXPECT_EQ(picture().pixel(17, 3), colours::black);
    EXPECT_EQ(picture().pixel(4, 25), colours::black);
    EXPECT_EQ(picture().pixel(1021, 766), colours::white);
    EXPECT_EQ(picture().pixel(1020, 766), colours::black);
}

TEST_F(PaintTools, EraserPaintsSquaresOfThePenWidthAlongTheDrag) {
    struct Case {
        const char* penWidth;
        std::vector<QPoint> path;
        Rect erased;  // what the stroke covers
    };
    const Case cases[] = {
        {"1", {{10, 10}}, {8, 8, 12, 12}},  // at least 4 pixels
        {"1", {{10, 10}, {20, 10}}, {8, 8, 22, 12}},
        {"9", {{100, 100}, {100, 130}}, {96, 96, 105, 135}},
        {"6", {{300, 300}, {340, 300}, {340, 320}}, {297, 297, 343, 303}},
    };
    chooseTool(form->sbColorPicker);
    paintPixel({0, 0}, doodle::rgb(1, 2, 3));
    drag({{0, 0}}, Qt::RightButton);  // the inner colour the eraser paints with
    chooseTool(form->sbEraser);
    for (const Case& c : cases) {
        typePenWidth(c.penWidth);
        const Bitmap before = picture();
        const auto steps = form->History().undoCount();
        drag(c.path);
        EXPECT_TRUE(filled(c.erased, doodle::rgb(1, 2, 3))) << c.penWidth;
        if (c.path.size() < 3) {
            EXPECT_EQ(changedOutside(c.erased, before), 0) << c.penWidth;
        }
        EXPECT_EQ(form->History().undoCount(), steps + 1) << "one stroke, one step";
        undo();
        EXPECT_EQ(picture(), before);
    }
}

TEST_F(PaintTools, ChosenToolShowsPressed) {
    EXPECT_TRUE(form->sbLine->isChecked());
    for (QToolButton* button : {form->sbFloodFill, form->sbEllipse, form->sbEraser, form->sbRectSelect}) {
        chooseTool(button);
        int pressed = 0;
        for (QToolButton* other : form->findChildren<QToolButton*>()) pressed += other->isChecked();
        EXPECT_TRUE(button->isChecked()) << button->objectName().toStdString();
        EXPECT_EQ(pressed, 1);
    }
}

TEST_F(PaintTools, StatusBarShowsTheSelectionsSize) {
    chooseTool(form->sbRectSelect);
    press({10, 10});
    move({60, 30});
    EXPECT_EQ(form->stbMain->panelText(2), "50 x 20");
    move({110, 60});
    release({110, 60});
    EXPECT_EQ(form->stbMain->panelText(2), "100 x 50");
    chooseTool(form->sbLine);
    EXPECT_EQ(form->stbMain->panelText(2), "");
}

TEST_F(PaintTools, DoubleClickedGridCellTakesTheDialogsColour) {
    const QColor custom(10, 20, 30);
    form->ColorDialog1.setScript([&](QColor& value) {
        EXPECT_EQ(value, doodle::ColorGrid::colorAt(1));
        value = custom;
        return true;
    });
    // Cell 1 carries the foreground mark: the border colour follows it.
    QTest::mouseDClick(form->cgDrawingColors, Qt::LeftButton, {}, form->cgDrawingColors->cellRect(1).center());
    EXPECT_EQ(form->cgDrawingColors->cellColor(1), custom);
    EXPECT_EQ(form->pnlFgBgBorder->Color(), custom);
    form->ColorDialog1.setScript([](QColor&) { return false; });  // cancelled: nothing changes
    QTest::mouseDClick(form->cgDrawingColors, Qt::LeftButton, {}, form->cgDrawingColors->cellRect(6).center());
    EXPECT_EQ(form->cgDrawingColors->cellColor(6), doodle::ColorGrid::colorAt(6));
}

}  // namespace
}  // namespace formtest

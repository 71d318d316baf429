// Long random sessions on the window: tools, brushes, pen styles and widths (refused ones
// too), colours and the border box chosen at random between drags with either button that
// wander far outside the picture. Every accepted width reaches the pen, a refused one leaves
// it; only text that is no number reaches the error box; and the selection tool, which draws
// nothing of its own, must leave no trace once another tool is chosen (the sanitizer build
// runs this too).
#include "form_fixture.h"

#include <QCheckBox>

#include <random>
#include <set>
#include <vector>

namespace {

using namespace formtest;

class FormRandomTest : public FormFixture {
protected:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    QPoint anywhere() {
        if (below(5) == 0) return {below(20001) - 10000, below(20001) - 10000};
        return {below(1100) - 40, below(850) - 40};
    }

    void changeSomething() {
        QToolButton* tools[] = {form->sbLine, form->sbRectangle, form->sbEllipse, form->sbRoundRect, form->sbFreeForm};
        static const char* widths[] = {"0", "1", "2", "5", "40", "300", "2000", "-3", "abc"};
        switch (below(6)) {
            case 0: chooseTool(tools[below(5)]); break;
            case 1: clickListRow(form->RgGrpFillOptions, below(form->RgGrpFillOptions->count())); break;
            case 2: clickListRow(form->penStyle, below(form->penStyle->count())); break;
            case 3: typeWidth(widths[below(9)]); break;
            case 4: form->cbxBorder->setChecked(!form->cbxBorder->isChecked()); break;
            default:
                if (below(2)) form->cgDrawingColors->setForegroundIndex(below(16));
                else form->cgDrawingColors->setBackgroundIndex(below(16));
                break;
        }
    }

    // The width the pen must have after text is typed: the number, unless it is refused.
    void typeWidth(const QString& text) {
        bool number = false;
        const int value = text.toInt(&number);
        if (number && value >= 0) expectedWidth = value;
        if (!number) ++refusedTexts;
        typePenWidth(text);
        ASSERT_EQ(form->PictureCanvas().pen().width, expectedWidth) << "after typing " << text.toStdString();
    }

    void randomDrag() {
        usedWidths.push_back(form->PictureCanvas().pen().width);
        const Qt::MouseButton button = below(2) ? Qt::LeftButton : Qt::RightButton;
        std::vector<QPoint> path{anywhere()};
        for (int k = below(6); k > 0; --k) path.push_back(anywhere());
        path.push_back(anywhere());
        drag(path, button);
    }

    std::mt19937 rng{20261222};
    int expectedWidth = 1;
    int refusedTexts = 0;
    std::vector<int> usedWidths;
};

TEST_F(FormRandomTest, RandomSessionsReachNoErrorAndSelectionsLeaveNoTrace) {
    for (int round = 0; round < 400; ++round) {
        for (int k = below(3); k > 0; --k) changeSomething();
        if (below(4) == 0) {
            const Bitmap before = picture();
            chooseTool(form->sbRectSelect);
            randomDrag();
            randomDrag();
            chooseTool(form->sbLine);
            ASSERT_EQ(picture(), before) << "selection outline left behind in round " << round;
        } else {
            randomDrag();
        }
    }
    EXPECT_GT(refusedTexts, 0);
    EXPECT_EQ(errors, QStringList(refusedTexts, "'abc' is not a valid integer value"));
    const std::set<int> widthsUsed(usedWidths.begin(), usedWidths.end());
    EXPECT_GE(widthsUsed.size(), 6u) << "the widths never reached the drags";
    EXPECT_NE(picture(), whitePicture()) << "nothing was drawn";
}

}  // namespace

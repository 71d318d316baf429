// Long random sessions on the window: tools, brushes, pen styles and widths, colours and the
// border box chosen at random between drags with either button that wander far outside the
// picture. Nothing may reach the error box, and the selection tool, which draws nothing of its
// own, must leave no trace once another tool is chosen (the sanitizer build runs this too).
#include "form_fixture.h"

#include <QCheckBox>

#include <random>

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
        static const char* widths[] = {"0", "1", "2", "5", "40", "300", "2000", "-3"};
        switch (below(6)) {
            case 0: chooseTool(tools[below(5)]); break;
            case 1: clickListRow(form->RgGrpFillOptions, below(form->RgGrpFillOptions->count())); break;
            case 2: clickListRow(form->penStyle, below(form->penStyle->count())); break;
            case 3: typePenWidth(widths[below(8)]); break;
            case 4: form->cbxBorder->setChecked(!form->cbxBorder->isChecked()); break;
            default:
                if (below(2)) form->cgDrawingColors->setForegroundIndex(below(16));
                else form->cgDrawingColors->setBackgroundIndex(below(16));
                break;
        }
    }

    void randomDrag() {
        const Qt::MouseButton button = below(2) ? Qt::LeftButton : Qt::RightButton;
        std::vector<QPoint> path{anywhere()};
        for (int k = below(6); k > 0; --k) path.push_back(anywhere());
        path.push_back(anywhere());
        drag(path, button);
    }

    std::mt19937 rng{20261222};
};

TEST_F(FormRandomTest, RandomSessionsReachNoErrorAndSelectionsLeaveNoTrace) {
    for (int round = 0; round < 400; ++round) {
        for (int k = below(3); k > 0; --k) changeSomething();
        typePenWidth(QString::number(below(30)));  // keep the drawing itself quick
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
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_NE(picture(), whitePicture()) << "nothing was drawn";
}

}  // namespace

// One mouse move of a drag on the 1024 x 768 picture through the main window: the old rubber
// band erased, the new one drawn, the changed region handed to the surface for repainting.
// The "Painted" variants also let the surface repaint that region (offscreen) after each move.
#include "MainFrm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

namespace {

// The order matters: dragArguments passes 0 and 1, and dragMoves casts them straight to this type.
enum class BrushKind { Solid, Hatched };

// tool is used as an index without a check, so it has to be 0 to 4, the range dragArguments
// produces.
QToolButton* toolButton(TMainForm& form, int tool) {
    QToolButton* buttons[] = {form.sbLine, form.sbRectangle, form.sbEllipse, form.sbRoundRect, form.sbRectSelect};
    return buttons[tool];
}

// Sets border, fill and pen width, then selects the tool. The events are processed at the end so
// that the work of showing the window is not left for the timed loop.
std::unique_ptr<TMainForm> formFor(int tool, int width, BrushKind brush) {
    auto form = std::make_unique<TMainForm>();
    form->show();
    form->cbxBorder->setChecked(true);
    form->RgGrpFillOptions->setCurrentRow(brush == BrushKind::Solid ? 0 : 4);  // solid or diagonal cross
    form->Edit1->setText(QString::number(width));
    toolButton(*form, tool)->click();
    QCoreApplication::processEvents();
    return form;
}

void dragMoves(benchmark::State& state, bool paint) {
    const int tool = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const auto brush = static_cast<BrushKind>(state.range(2));
    auto form = formFor(tool, width, brush);
    // The button goes down once, before timing; every iteration is then a move within the same
    // drag.
    form->imgDrawingPadMouseDown(Qt::LeftButton, {}, 100, 100);
    bool far = false;
    for (auto _ : state) {
        // Alternates between (700, 500) and (690, 495), so no move repeats the previous position
        // and each has a band to erase and another to draw.
        far = !far;
        form->imgDrawingPadMouseMove(Qt::NoModifier, far ? 700 : 690, far ? 500 : 495);
        if (paint) QCoreApplication::processEvents();
    }
    form->imgDrawingPadMouseUp(Qt::LeftButton, {}, 690, 495);
    form->Modified = false;
    state.SetLabel(QString("%1 width %2 %3")
                       .arg(toolButton(*form, tool)->objectName())
                       .arg(width)
                       .arg(brush == BrushKind::Solid ? "solid" : "hatched")
                       .toStdString());
}

void BM_DragMove(benchmark::State& state) { dragMoves(state, false); }
void BM_DragMovePainted(benchmark::State& state) { dragMoves(state, true); }

// Five tools, three widths and two brushes give 30 cases for each benchmark.
void dragArguments(benchmark::internal::Benchmark* b) {
    for (int tool = 0; tool < 5; ++tool)
        for (int width : {1, 20, 2000})
            for (int brush : {0, 1}) b->Args({tool, width, brush});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_DragMove)->Apply(dragArguments);
BENCHMARK(BM_DragMovePainted)->Apply(dragArguments);

// A free-hand stroke of 1000 segments, one mouse move each.
void BM_FreeFormStroke(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    auto form = formFor(0, width, BrushKind::Solid);
    // toolButton has no entry for this tool, so formFor selects the line first and the click here
    // replaces it.
    form->sbFreeForm->click();
    for (auto _ : state) {
        form->imgDrawingPadMouseDown(Qt::LeftButton, {}, 10, 10);
        // x rises by 1 from 11 to 1010 while y climbs in steps of 7 and drops back every 100
        // moves: i = 99 gives 703, i = 100 gives 10. The stroke so stays inside 1024 x 768 and
        // ends where the button is released.
        for (int i = 1; i <= 1000; ++i) form->imgDrawingPadMouseMove(Qt::NoModifier, 10 + i, 10 + (i * 7) % 700);
        form->imgDrawingPadMouseUp(Qt::LeftButton, {}, 1010, 10);
        // Repainting is handled once per stroke and is part of the measured time.
        QCoreApplication::processEvents();
    }
    form->Modified = false;
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetLabel("segments");
}
BENCHMARK(BM_FreeFormStroke)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication is constructed, which is when Qt picks its platform plugin.
    // A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

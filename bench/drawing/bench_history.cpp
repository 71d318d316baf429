// Undo on an 8000 x 6000 picture, in milliseconds:
// - a change of the whole picture recorded as one step, undone and redone, beside the peer:
//   Qt's copy of the same picture (QImage::copy), the snapshot a whole-picture undo would take;
// - through the main window, a free-hand stroke with a 2000-pixel-wide pen: the mouse-up that
//   records it, and Undo.
#include "MainFrm.h"
#include "PictureHistory.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>

#include <chrono>
#include <map>
#include <string>

namespace {

constexpr int Width = 8000;
constexpr int Height = 6000;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sums of milliseconds per phase, shown per iteration.
struct Phases {
    void add(const char* name, double ms) { totals[name] += ms; }
    void report(benchmark::State& state) {
        for (auto& [name, ms] : totals)
            state.counters[name] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
    }
    std::map<std::string, double> totals;
};

void BM_WholePictureStep(benchmark::State& state) {
    doodle::Bitmap picture(Width, Height, doodle::colours::yellow);
    doodle::PictureHistory history;
    history.reset(picture);
    const QImage image = picture.toImage();
    const doodle::Rect whole{0, 0, Width, Height};
    Phases phases;
    for (auto _ : state) {
        picture.fill(picture.pixel(0, 0) ^ 0xFFFFFFu);  // the change itself is not timed
        Clock::time_point start = Clock::now();
        history.record(picture, whole);
        const double record = msSince(start);
        start = Clock::now();
        history.undo(picture);
        const double undo = msSince(start);
        start = Clock::now();
        history.redo(picture);
        const double redo = msSince(start);
        start = Clock::now();
        const QImage copy = image.copy();
        benchmark::DoNotOptimize(copy.constBits());
        const double peer = msSince(start);
        state.SetIterationTime((record + undo) / 1000.0);
        phases.add("record ms", record);
        phases.add("undo ms", undo);
        phases.add("redo ms", redo);
        phases.add("QImage::copy ms", peer);
        phases.add("record/copy", record / peer);
        phases.add("undo/copy", undo / peer);
    }
    phases.report(state);
    state.SetLabel("record + undo; 8000 x 6000, one step of the whole picture");
}
BENCHMARK(BM_WholePictureStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_WidePenStrokeStep(benchmark::State& state) {
    TMainForm form;
    form.show();
    form.imgDrawingPad->setPicture(doodle::Bitmap(Width, Height));
    form.mmiNewFile->trigger();  // unmodified, so no prompt: an empty history at this picture
    form.sbFreeForm->click();
    form.Edit1->setText("2000");
    Phases phases;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        form.imgDrawingPadMouseDown(Qt::LeftButton, {}, 500, 500);
        for (int i = 1; i <= 20; ++i) form.imgDrawingPadMouseMove({}, 500 + i * 350, 500 + (i % 5) * 1000);
        const double stroke = msSince(start);
        start = Clock::now();
        form.imgDrawingPadMouseUp(Qt::LeftButton, {}, 7500, 500);
        const double record = msSince(start);
        start = Clock::now();
        form.mmiUndo->trigger();
        const double undo = msSince(start);
        state.SetIterationTime((record + undo) / 1000.0);
        phases.add("stroke ms", stroke);
        phases.add("record ms", record);
        phases.add("undo ms", undo);
        form.mmiRedo->trigger();
    }
    phases.report(state);
    state.counters["history MiB"] = double(form.History().bytesHeld()) / (1 << 20);
    form.Modified = false;
    state.SetLabel("record + undo; 20 segments, pen 2000 wide, on 8000 x 6000");
}
BENCHMARK(BM_WidePenStrokeStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

#include "FloodFill.h"

#include "ColourBlock.h"

#include <algorithm>

namespace doodle {

namespace {

// A run of row y to look along for pixels of the surface's colour. It lies next to a run found
// in row y - dy, whose own range it is.
struct Pending {
    int y;
    int begin;
    int end;
    int dy;
};

class SurfaceSearch {
public:
    SurfaceSearch(const Bitmap& bitmap, Colour colour, const RunFound& found)
        : bitmap_(bitmap), colour_(colour), block_(colour), runFound_(found) {
        surface_.rows.resize(static_cast<std::size_t>(bitmap.height()));
    }

    Surface run(int x, int y) {
        const RowRun seed = addRun(y, x);
        push({y + 1, seed.begin, seed.end, 1});
        push({y - 1, seed.begin, seed.end, -1});
        while (!pending_.empty()) {
            const Pending next = pending_.back();
            pending_.pop_back();
            lookAlong(next);
        }
        return std::move(surface_);
    }

private:
    bool isSurface(const std::uint8_t* row, int x) const {
        const std::uint8_t* p = row + std::size_t(x) * Bitmap::bytesPerPixel;
        return p[0] == redOf(colour_) && p[1] == greenOf(colour_) && p[2] == blueOf(colour_);
    }

    // The whole run of the surface's colour through (x, y), sixteen pixels a step where it can.
    RowRun runThrough(int y, int x) const {
        const std::uint8_t* row = bitmap_.row(y);
        constexpr int step = ColourBlock::pixels;
        int begin = x, end = x + 1;
        while (begin >= step && block_.matches(row + std::size_t(begin - step) * Bitmap::bytesPerPixel)) begin -= step;
        while (begin > 0 && isSurface(row, begin - 1)) --begin;
        const int width = bitmap_.width();
        while (end + step <= width && block_.matches(row + std::size_t(end) * Bitmap::bytesPerPixel)) end += step;
        while (end < width && isSurface(row, end)) ++end;
        return {begin, end};
    }

    RowRun addRun(int y, int x) {
        const RowRun run = runThrough(y, x);
        auto& found = surface_.rows[std::size_t(y)];
        const auto after = std::upper_bound(found.begin(), found.end(), run.begin,
                                            [](int begin, const RowRun& r) { return begin < r.begin; });
        found.insert(after, run);
        if (runFound_) runFound_(y, run);
        return run;
    }

    void push(const Pending& p) {
        if (p.y < 0 || p.y >= bitmap_.height() || p.begin >= p.end) return;
        pending_.push_back(p);
        surface_.peakPending = std::max(surface_.peakPending, pending_.size());
    }

    // The found run of row y that holds x, or null.
    const RowRun* foundAt(int y, int x) const {
        const auto& found = surface_.rows[std::size_t(y)];
        const auto after =
            std::upper_bound(found.begin(), found.end(), x, [](int v, const RowRun& r) { return v < r.begin; });
        if (after == found.begin() || std::prev(after)->end <= x) return nullptr;
        return &*std::prev(after);
    }

    void lookRightwards(const Pending& p) {
        const std::uint8_t* row = bitmap_.row(p.y);
        for (int x = p.begin; x < p.end;) {
            if (const RowRun* found = foundAt(p.y, x)) {
                x = found->end;
            } else if (!isSurface(row, x)) {
                ++x;
            } else {
                newRuns_.push_back(addRun(p.y, x));
                x = newRuns_.back().end;
            }
        }
    }

    // Going up, rows come in falling addresses; read from the right, one row's start and the
    // next row's end lie side by side, and the reading stays one falling stream, which the
    // processor reads ahead as fast as a rising one.
    void lookLeftwards(const Pending& p) {
        const std::uint8_t* row = bitmap_.row(p.y);
        for (int x = p.end - 1; x >= p.begin;) {
            if (const RowRun* found = foundAt(p.y, x)) {
                x = found->begin - 1;
            } else if (!isSurface(row, x)) {
                --x;
            } else {
                newRuns_.push_back(addRun(p.y, x));
                x = newRuns_.back().begin - 1;
            }
        }
        std::reverse(newRuns_.begin(), newRuns_.end());
    }

    // Every new run touching the pending range goes on to the next row the same way; back
    // towards the row it came from only where it reaches beyond the run it came from, since
    // beside that run's own pixels lies nothing new. Those short back looks go on the stack
    // last, so they are done first and do not pile up along a winding surface; and the runs
    // go on it from the right, so that each row's runs are found from the left and join its
    // sorted list at its end.
    void lookAlong(const Pending& p) {
        newRuns_.clear();
        p.dy > 0 ? lookRightwards(p) : lookLeftwards(p);
        for (auto run = newRuns_.rbegin(); run != newRuns_.rend(); ++run) {
            push({p.y + p.dy, run->begin, run->end, p.dy});
            push({p.y - p.dy, run->begin, std::min(run->end, p.begin), -p.dy});
            push({p.y - p.dy, std::max(run->begin, p.end), run->end, -p.dy});
        }
    }

    const Bitmap& bitmap_;
    const Colour colour_;
    const ColourBlock block_;
    const RunFound& runFound_;
    Surface surface_;
    std::vector<Pending> pending_;
    std::vector<RowRun> newRuns_;  // found by one look along a row, kept to save allocations
};

}  // namespace

Surface surfaceAround(const Bitmap& bitmap, int x, int y, const RunFound& found) {
    if (x < 0 || y < 0 || x >= bitmap.width() || y >= bitmap.height()) return {};
    return SurfaceSearch(bitmap, bitmap.pixel(x, y), found).run(x, y);
}

}  // namespace doodle

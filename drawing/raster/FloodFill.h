// The surface a flood fill paints: the 4-connected pixels of one colour around a pixel. It is
// found a row run at a time with a stack of runs still to look beyond, so no recursion runs per
// pixel and the memory held is bounded by the surface's runs, not by its pixels.
#pragma once

#include "Bitmap.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace doodle {

// Pixels [begin, end) of one row.
struct RowRun {
    int begin = 0;
    int end = 0;
    friend bool operator==(const RowRun&, const RowRun&) = default;
};

struct Surface {
    // One entry per bitmap row, each row's runs sorted from the left; none outside the bitmap.
    std::vector<std::vector<RowRun>> rows;
    // The most runs ever waiting on the stack: what the search held besides the surface itself.
    std::size_t peakPending = 0;
};

// Called with each run of the surface as soon as it is found, while its row is still in the
// cache. It may repaint the run's pixels: the search never looks at a found run's pixels again
// (a run is known as found before its colour is looked at), and pixels outside the surface are
// never painted, so what it finds stays the surface of the picture as it was.
using RunFound = std::function<void(int y, RowRun run)>;

// The surface of (x, y)'s colour around (x, y); empty (no rows) when (x, y) is outside.
Surface surfaceAround(const Bitmap& bitmap, int x, int y, const RunFound& found = {});

}  // namespace doodle

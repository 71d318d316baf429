#include "weighted_column_sum.h"

#include "parallel_for.h"

namespace {

// Four taps per pass; the additions stay in increasing order of t, so the sum is exactly that of
// the plain loop.
double tapSum(const double* column, const double* w, const int32_t* rows, int32_t P) {
    double s = 0.0;
    int32_t t = 0;
    for (; t + 4 <= P; t += 4) {
        s += column[rows[t]] * w[t];
        s += column[rows[t + 1]] * w[t + 1];
        s += column[rows[t + 2]] * w[t + 2];
        s += column[rows[t + 3]] * w[t + 3];
    }
    for (; t < P; ++t) s += column[rows[t]] * w[t];
    return s;
}

}  // namespace

void weightedColumnSum(const double* source, int32_t M, int32_t N, int32_t K, double* destination, int32_t Q,
                       const double* weights, int32_t P, const int32_t* indices) {
    const int64_t columns = static_cast<int64_t>(N) * K;
    if (destination == nullptr || columns <= 0) return;
    // Columns stand alone, so runs of columns go to the threads; a run is worth one when it
    // makes some 2^16 taps.
    const int64_t tapsPerColumn = static_cast<int64_t>(Q) * (P > 0 ? P : 1) + 1;
    const int64_t grain = (int64_t{1} << 16) / tapsPerColumn + 1;
    parallel::parallelFor(columns, grain, [&](int64_t first, int64_t last) {
        for (int64_t c = first; c < last; ++c) {
            const double* column = source + c * M;
            double* out = destination + c * Q;
            for (int32_t j = 0; j < Q; ++j) {
                const int64_t tap = static_cast<int64_t>(j) * P;
                out[j] = tapSum(column, weights + tap, indices + tap, P);
            }
        }
    });
}

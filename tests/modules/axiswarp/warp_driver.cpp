// A command-line front for the differential test: warps a 2-D double image through a list of
// points with axiswarp and writes the results.
//   warp_driver IN OUT
// IN: int32 rows, cols, count, kernel (0 nearest, 1 triangle {1, [1 0]}), pad (0 to 4), then the
// image (rows * cols doubles, column-major), then the 1-based coordinates (count row coordinates,
// then count column coordinates), then the fill value. OUT: count doubles.
#include <cstdio>
#include <vector>

#include "warp_call.h"

int main(int argc, char** argv) {
    using namespace warptest;
    if (argc != 3) {
        std::fprintf(stderr, "usage: warp_driver IN OUT\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) return 2;
    int32_t header[5];
    if (std::fread(header, sizeof header, 1, in) != 1) return 2;
    const int32_t rows = header[0], cols = header[1], count = header[2];
    std::vector<double> image(static_cast<size_t>(rows) * cols), coords(2 * static_cast<size_t>(count));
    double fill = 0;
    if (std::fread(image.data(), sizeof(double), image.size(), in) != image.size() ||
        std::fread(coords.data(), sizeof(double), coords.size(), in) != coords.size() ||
        std::fread(&fill, sizeof fill, 1, in) != 1)
        return 2;
    std::fclose(in);

    static const char* pads[] = {"fill", "bound", "replicate", "circular", "symmetric"};
    WarpArgs w{pak::makeArray<double>({rows, cols}, image),
               pak::makeArray<double>({count, 2}, coords),
               row({1, 2}),
               row({1}),
               row({static_cast<double>(rows), static_cast<double>(cols)}),
               row({static_cast<double>(count)}),
               pak::makeScalar(fill),
               resampler(header[3] == 1 ? kernel(1, {1, 0}) : emptyDouble(), pads[header[4]])};
    const pak::CallResult r = w.call();
    if (!r.ok) {
        std::fprintf(stderr, "%s: %s\n", r.identifier.c_str(), r.message.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) return 2;
    const std::vector<double> result = pak::values<double>(r.output());
    const bool written = std::fwrite(result.data(), sizeof(double), result.size(), out) == result.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}

// Copying an N-d array of any strides into the host's column-major block, in tiles, so a
// C-ordered image is transposed with few cache misses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace doodle {

// `shape` and `strides` (in bytes, any sign) describe `source`; `destination` receives the
// elements column-major (first index fastest). Element sizes 1, 2, 4 and 8 bytes; neither
// block need be aligned.
void copyToColumnMajor(const void* source, const std::ptrdiff_t* shape, const std::ptrdiff_t* strides, int ndim,
                       std::size_t elementSize, void* destination);

}  // namespace doodle

// Identifiers and messages of the resampler's errors, in one place so the checks and the
// tests read the same text.
#pragma once

namespace axiswarp {

inline constexpr const char* PADMETHOD_MESSAGE =
    "padmethod must be 'fill', 'bound', 'replicate', 'circular', or 'symmetric'.";

// Refusals of arguments whose relations the loops rely on: without them they would index
// outside A, M, F or B, or overflow a 32-bit count.
inline constexpr const char* BAD_SIZE_A = "Images:axiswarp:badSizeA";
inline constexpr const char* BAD_SIZE_B = "Images:axiswarp:badSizeB";
inline constexpr const char* BAD_AXES_A = "Images:axiswarp:badAxesA";
inline constexpr const char* BAD_AXES_B = "Images:axiswarp:badAxesB";
inline constexpr const char* SIZE_A_TOO_LARGE = "Images:axiswarp:sizeATooLarge";
inline constexpr const char* SIZE_B_TOO_LARGE = "Images:axiswarp:sizeBTooLarge";
inline constexpr const char* TOO_FEW_KERNELS = "Images:axiswarp:tooFewKernels";
inline constexpr const char* KERNEL_TOO_WIDE = "Images:axiswarp:kernelTooWide";
inline constexpr const char* TOO_MANY_NEIGHBORS = "Images:axiswarp:tooManyNeighbors";
inline constexpr const char* A_NOT_FULL = "Images:axiswarp:inputAMustBeFull";
inline constexpr const char* SIZE_A_MISMATCH = "Images:axiswarp:sizeAMismatch";
inline constexpr const char* OTHER_SIZE_MISMATCH = "Images:axiswarp:otherSizeMismatch";
inline constexpr const char* BAD_M = "Images:axiswarp:badM";
inline constexpr const char* M_SIZE_MISMATCH = "Images:axiswarp:mSizeMismatch";
inline constexpr const char* BAD_F = "Images:axiswarp:badF";
inline constexpr const char* F_SIZE_MISMATCH = "Images:axiswarp:fSizeMismatch";
inline constexpr const char* OUT_OF_MEMORY = "Images:axiswarp:outOfMemory";

}  // namespace axiswarp

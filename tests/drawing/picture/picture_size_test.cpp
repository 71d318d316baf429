// The sizes a picture may be given: every side from 1 to 32768, within the pixel limit.
#include "PictureSize.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using doodle::PictureSize;

// Pins down which picture sizes are accepted and the exact wording of the refusals. Text goes
// through pictureSizeFromText, where a table pairs bad input with its message; sizes already held
// as numbers go through checkedPictureSize. Both report a refusal by throwing
// std::invalid_argument.
TEST(PictureSize, AcceptsWholeNumbersWithinTheLimits) {
    EXPECT_EQ(doodle::pictureSizeFromText("640", "480"), (PictureSize{640, 480}));
    EXPECT_EQ(doodle::pictureSizeFromText(" 1 ", "32768"), (PictureSize{1, 32768}));
    // Exactly at the limit: 16384 x 16384 is 268435456 pixels, which is still allowed.
    EXPECT_EQ(doodle::pictureSizeFromText("16384", "16384"), (PictureSize{16384, 16384}));
}

struct Refusal {
    const char* width;
    const char* height;
    const char* message;
};

// The last entry has two valid sides and fails only on their product, 1073741824, so its message
// speaks of the whole picture instead of one side.
const Refusal refusals[] = {
    {"0", "10", "The width '0' is not a whole number of pixels from 1 to 32768"},
    {"10", "-5", "The height '-5' is not a whole number of pixels from 1 to 32768"},
    {"abc", "10", "The width 'abc' is not a whole number of pixels from 1 to 32768"},
    {"", "10", "The width '' is not a whole number of pixels from 1 to 32768"},
    {"12.5", "10", "The width '12.5' is not a whole number of pixels from 1 to 32768"},
    {"10", "32769", "The height '32769' is not a whole number of pixels from 1 to 32768"},
    {"99999999999999999999", "1", "The width '99999999999999999999' is not a whole number of pixels from 1 to 32768"},
    {"32768", "32768", "A picture of 32768 x 32768 pixels is too large: a picture may have at most 268435456 pixels"},
};

TEST(PictureSize, RefusesEverythingElseWithAClearMessage) {
    for (const Refusal& r : refusals) {
        try {
            doodle::pictureSizeFromText(r.width, r.height);
            // Reached only when nothing was thrown; the loop then still goes on to the remaining
            // entries.
            ADD_FAILURE() << r.width << " x " << r.height << " accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
}

TEST(PictureSize, ComputedSizesAreCheckedTheSameWay) {
    EXPECT_EQ(doodle::checkedPictureSize(3, 4), (PictureSize{3, 4}));
    EXPECT_THROW(doodle::checkedPictureSize(0, 4), std::invalid_argument);
    // 2 to the power of 40 does not fit in 32 bits, so the range has to be checked before any
    // narrowing to int.
    EXPECT_THROW(doodle::checkedPictureSize(std::int64_t{1} << 40, 1), std::invalid_argument);
    EXPECT_THROW(doodle::checkedPictureSize(20000, 20000), std::invalid_argument);
}

}  // namespace

// The thread-count setting the modules' parallel loops follow.
#include <gtest/gtest.h>

#include "pak.h"

namespace {

TEST(ThreadCount, TheSettingIsWhatWasChosenAndBelowOneMeansTheCores) {
    const int32_t before = pak::threadCount();
    pak::setThreadCount(3);
    EXPECT_EQ(pak::threadCount(), 3);
    EXPECT_EQ(pakGetThreadCount(), 3);
    pak::setThreadCount(0);
    EXPECT_EQ(pak::threadCount(), pak::availableCores());
    pak::setThreadCount(-5);
    EXPECT_EQ(pak::threadCount(), pak::availableCores());
    // 1 << 30 still fits in int32_t, so this checks that a too-large request is cut to the cap.
    pak::setThreadCount(1 << 30);
    EXPECT_EQ(pak::threadCount(), pak::MAX_THREAD_COUNT);
    // The setting outlasts this test; EXPECT checks don't return early, so this restore is
    // reached.
    pak::setThreadCount(before);
    EXPECT_GE(pak::availableCores(), 1);
}

}  // namespace

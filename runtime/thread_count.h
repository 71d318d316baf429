// How many threads one module call may compute with.
#pragma once

#include <cstdint>

namespace pak {

constexpr int32_t MAX_THREAD_COUNT = 1024;

// The cores this process may run on (its CPU affinity).
int32_t availableCores();
// A count below 1 goes back to the default, the cores this process may run on; counts are
// capped at MAX_THREAD_COUNT. Takes effect for calls that start afterwards.
void setThreadCount(int32_t count);
// The setting: the last setThreadCount(), else DOODLE_NUM_THREADS when it is a positive
// number, else availableCores().
int32_t threadCount();

}  // namespace pak

// The number of threads a module call may compute with: DOODLE_NUM_THREADS, or what
// pak::setThreadCount() chose last, or else the cores this process may run on.
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include <tbb/global_control.h>

#include "host_interface.h"
#include "thread_count.h"

namespace pak {

namespace {

std::mutex settingMutex;
std::atomic<int32_t> currentCount{0};  // 0: not yet chosen
// The pool the modules' parallel loops share holds no more workers than the setting allows.
std::unique_ptr<tbb::global_control> poolLimit;

int32_t countFromEnvironment() {
    const char* text = std::getenv("DOODLE_NUM_THREADS");
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (*end != '\0' || n < 1) return 0;
    return static_cast<int32_t>(n < MAX_THREAD_COUNT ? n : MAX_THREAD_COUNT);
}

void apply(int32_t n) {
    poolLimit =
        std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(n));
    currentCount = n;
}

}  // namespace

int32_t availableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int32_t>(n) : 1;
}

void setThreadCount(int32_t count) {
    std::lock_guard<std::mutex> lock(settingMutex);
    apply(count >= 1 ? (count < MAX_THREAD_COUNT ? count : MAX_THREAD_COUNT) : availableCores());
}

int32_t threadCount() {
    const int32_t n = currentCount.load(std::memory_order_relaxed);
    if (n != 0) return n;
    std::lock_guard<std::mutex> lock(settingMutex);
    if (currentCount == 0) {
        const int32_t fromEnvironment = countFromEnvironment();
        apply(fromEnvironment != 0 ? fromEnvironment : availableCores());
    }
    return currentCount;
}

}  // namespace pak

namespace {
// Chosen when the library loads, so the shared pool is limited before its first use, also by
// the runtime's own zero fill of reused blocks, which does not ask for the count itself.
[[maybe_unused]] const int32_t countAtLoad = pak::threadCount();
}  // namespace

extern "C" int32_t pakGetThreadCount(void) { return pak::threadCount(); }

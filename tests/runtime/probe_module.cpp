// Does what its first input (a text) asks, so the tests can drive every path of a call.
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>

#include "host_interface.h"

namespace {

// Carries out one small scenario per call, chosen by the text in the first input: filling outputs,
// leaving blocks or arrays behind, exhausting the allocator, or failing in several ways. Most
// scenarios use the 2 x 3 real double array made here as their output or as a leftover. What a
// branch leaves unfreed is there for the host to reclaim or report.
qlArray* scratchArray() { return qlCreateNumericMatrix(2, 3, qlDOUBLE_CLASS, qlREAL); }

std::atomic<int> inside{0};

// Waits inside the call until `count` calls are inside at once; fails after ten seconds, so a
// host that lets one call in at a time ends the test instead of hanging.
void meet(int count) {
    ++inside;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (inside.load() < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            --inside;
            pakErrMsgIdAndTxt("Probe:alone", "No other call came in.");
        }
        std::this_thread::yield();
    }
}

}  // namespace

extern "C" void pakFunction(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]) {
    char command[32];
    if (numInputs < 1 || qlGetString(inputs[0], command, sizeof command) != 0)
        pakErrMsgIdAndTxt("Probe:noCommand", "First input must be a short command.");

    if (std::strcmp(command, "output") == 0) {
        void* work = qlMalloc(100);
        qlFree(work);
        outputs[0] = scratchArray();
        qlGetPr(outputs[0])[5] = 7.0;
        if (numOutputs > 1) outputs[1] = qlCreateLogicalArray(0, nullptr);
    } else if (std::strcmp(command, "extra") == 0) {
        scratchArray();
        scratchArray();
        outputs[0] = scratchArray();
    } else if (std::strcmp(command, "leak") == 0) {
        qlMalloc(10);
        qlCalloc(4, 8);
        outputs[0] = scratchArray();
    } else if (std::strcmp(command, "leakOne") == 0) {
        qlMalloc(1);
        outputs[0] = scratchArray();
    } else if (std::strcmp(command, "leakZero") == 0) {
        qlMalloc(0);
        outputs[0] = scratchArray();
    } else if (std::strcmp(command, "badAlloc") == 0) {
        qlMalloc(32);
        scratchArray();
        throw std::bad_alloc();
    } else if (std::strcmp(command, "exhaust") == 0) {
        // Takes blocks and arrays until the host has none left; the host's error ends the call.
        for (;;) {
            qlMalloc(16);
            scratchArray();
        }
    } else if (std::strcmp(command, "error") == 0) {
        qlMalloc(64);
        void* grown = qlRealloc(qlMalloc(8), 4096);
        (void)grown;
        scratchArray();
        outputs[0] = scratchArray();
        pakErrMsgIdAndTxt("Probe:failed", "Failed after %d blocks with %s.", 2, "arrays");
    } else if (std::strcmp(command, "echo") == 0) {
        outputs[0] = const_cast<qlArray*>(inputs[1]);
    } else if (std::strcmp(command, "huge") == 0) {
        const int32_t dims[3] = {65536, 65536, 2};
        outputs[0] = qlCreateNumericArray(3, dims, qlUINT8_CLASS, qlREAL);
    } else if (std::strcmp(command, "meet") == 0) {
        meet(static_cast<int>(qlGetScalar(inputs[1])));
        outputs[0] = scratchArray();
    } else if (std::strcmp(command, "throw") == 0) {
        throw std::logic_error("plain exception");
    } else if (std::strcmp(command, "throwNumber") == 0) {
        throw 42;
    } else {
        pakErrMsgIdAndTxt("Probe:unknownCommand", "Unknown command '%s'.", command);
    }
}

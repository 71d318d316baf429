// One module's entry through the host runtime, with arguments decoded from the fuzzer's bytes.
// A call must end in a result or in the module's own error; strict mode makes memory left
// behind on the normal path a failure, and the sanitizers catch the rest.
#include "module_arguments.h"

#include "host_error.h"
#include "pak.h"

#include <cstdio>
#include <cstdlib>

#ifndef FUZZ_MODULE
#error "FUZZ_MODULE names the module this target calls"
#endif

// Modules size their work from their arguments and may legitimately ask for gigabytes; such a
// request must come back as the host's out-of-memory error, not end the run.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=512:detect_leaks=1";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pak::setStrictMode(true);
    pak::module(FUZZ_MODULE);  // loaded once, before the first input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzBytes bytes(data, size);
    fuzz::DecodedCall call;
    try {
        call = fuzz::decodeCall(bytes);
    } catch (const ql::HostError&) {
        return -1;  // the host refused to build these arguments: not a call worth keeping
    }
    std::vector<const qlArray*> inputs;
    for (const pak::ArrayPtr& a : call.inputs) inputs.push_back(a.get());
    const pak::CallResult result = pak::module(FUZZ_MODULE)->call(call.numOutputs, inputs);
    // A module's own errors carry its identifier; these three mean the module itself is at fault.
    const bool moduleFault = result.identifier == "pak:strict:unfreedMemory" ||
                             result.identifier == "pak:call:internalError" || result.identifier.empty();
    if (!result.ok && moduleFault) {
        std::fprintf(stderr, "%s: %s %s\n", FUZZ_MODULE, result.identifier.c_str(), result.message.c_str());
        std::abort();
    }
    if (result.ok && result.output() == nullptr) {
        std::fprintf(stderr, "%s: success with an empty first output slot\n", FUZZ_MODULE);
        std::abort();
    }
    return 0;
}

// Storage layout of a host array (private to the runtime).
#pragma once

#include <string>
#include <vector>

#include "host_interface.h"

namespace ql {
class CallScope;
}

struct qlArray_tag {
    qlClassID classId = qlDOUBLE_CLASS;
    bool complex = false;
    bool sparse = false;
    std::vector<int32_t> dims;  // at least two, no trailing singletons beyond the second
    int32_t numElements = 0;
    int64_t storedCount = 0;  // elements the data blocks hold (fewer for sparse arrays)
    int32_t elementSize = 0;
    void* real = nullptr;
    void* imag = nullptr;
    // Cell elements, or struct field values element by element (numElements x fieldNames).
    std::vector<qlArray*> children;
    std::vector<std::string> fieldNames;

    ql::CallScope* owner = nullptr;
    qlArray* prev = nullptr;
    qlArray* next = nullptr;
};

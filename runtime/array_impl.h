// Storage layout of a host array (private to the runtime).
#pragma once

#include <string>
#include <vector>

#include "host_interface.h"

namespace ql {
class CallScope;
}

namespace ql {
// Creation helpers shared by the array library's units.
int32_t elementSizeOf(qlClassID c);
const char* classNameOf(qlClassID c);
std::vector<int32_t> normalisedDims(int32_t numDims, const int32_t* dims);
int32_t checkedElementCount(const std::vector<int32_t>& d, int32_t elementSize, const char* className);
void noteArrayCreated(qlArray* a);
}  // namespace ql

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
    bool borrowed = false;  // the data blocks belong to the caller (borrowed_array.h)
    // Cell elements, or struct field values element by element (numElements x fieldNames).
    std::vector<qlArray*> children;
    std::vector<std::string> fieldNames;

    ql::CallScope* owner = nullptr;
    qlArray* prev = nullptr;
    qlArray* next = nullptr;
};

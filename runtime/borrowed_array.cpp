/*
 * Wraps a caller's data block in an array header without copying it. Class, pointer and shape are
 * checked first; only then is the header allocated, filled in and handed to the shared
 * bookkeeping, which links it into the current call scope if there is one.
 */
#include "borrowed_array.h"

#include <new>

#include "array_impl.h"
#include "host_error.h"

extern "C" qlArray* qlCreateBorrowedArray(int32_t numDims, const int32_t* dims, qlClassID classId, const void* data) {
    if (classId == qlCELL_CLASS || classId == qlSTRUCT_CLASS || classId == qlCHAR_CLASS)
        ql::raise("ql:array:invalidClass", "Only numeric and logical arrays can borrow their data.");
    if (data == nullptr) ql::raise("ql:array:noData", "A borrowed array needs a data block.");
    std::vector<int32_t> d = ql::normalisedDims(numDims, dims);
    const int32_t elementSize = ql::elementSizeOf(classId);
    // Counted while d still holds the shape, which is moved into the array below.
    const int32_t count = ql::checkedElementCount(d, elementSize, ql::classNameOf(classId));
    auto* a = new (std::nothrow) qlArray;
    if (a == nullptr) ql::raise("ql:array:outOfMemory", "Out of memory creating an array.");
    a->classId = classId;
    a->dims = std::move(d);
    a->numElements = count;
    a->storedCount = count;
    a->elementSize = elementSize;
    a->real = const_cast<void*>(data);  // modules only read their inputs
    a->borrowed = true;
    // Comes last, so the raises above happen before the array is counted or linked.
    ql::noteArrayCreated(a);
    return a;
}

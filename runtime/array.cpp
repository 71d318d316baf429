// The host arrays: creation with size checks, class tests, shape and data access.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "array_impl.h"
#include "array_storage.h"
#include "call_scope.h"
#include "host_classes.h"
#include "host_error.h"
#include "host_runtime.h"
#include "text_encoding.h"

namespace ql {

// Creates, reads, copies and destroys the arrays that modules exchange with the host. Creation
// goes through `makeArray`, which takes normalised sizes, checks the element count, obtains zeroed
// data blocks or empty child slots, and registers the result with `noteArrayCreated`. Cells and
// structs own their children: storing a value detaches it from its call scope, and destroying the
// parent destroys the whole tree. Failures inside creation travel as `HostError`, while the lookup
// functions answer a bad index or class with null or a status code.
void noteArrayCreated(qlArray* a);
void noteArrayDestroyed();
void destroyArrayStorage(qlArray* a);

[[noreturn]] void raise(const std::string& identifier, const std::string& message) {
    throw HostError(identifier, message);
}

// Held in 64 bits so that comparisons with products beyond the 32-bit range are made without
// narrowing.
constexpr int64_t INDEX_LIMIT = std::numeric_limits<int32_t>::max();

int32_t elementSizeOf(qlClassID c) {
    if (const HostClass* found = findHostClass(c)) return found->elementSize;
    raise("ql:array:invalidClass", "Unknown array class " + std::to_string(static_cast<int>(c)) + ".");
}

// Unlike `elementSizeOf`, this does not throw on an unknown class, so `qlGetClassName` can be
// called on any class id.
const char* classNameOf(qlClassID c) {
    const HostClass* found = findHostClass(c);
    return found != nullptr ? found->name : "unknown";
}

// Sizes padded to two dimensions, trailing singletons beyond the second dropped.
std::vector<int32_t> normalisedDims(int32_t numDims, const int32_t* dims) {
    // Checked before the vector is built, because a negative count would give an invalid pointer
    // range. Null `dims` counts as no sizes and yields 1 x 1; {3} becomes 3 x 1, and {2, 3, 1, 1}
    // becomes 2 x 3.
    if (numDims < 0) raise("ql:array:invalidSize", "The number of dimensions must not be negative.");
    std::vector<int32_t> d(dims, dims + (dims != nullptr ? numDims : 0));
    while (d.size() < 2) d.push_back(1);
    while (d.size() > 2 && d.back() == 1) d.pop_back();
    for (int32_t s : d)
        if (s < 0) raise("ql:array:invalidSize", "Array sizes must not be negative.");
    return d;
}

// The element count, refusing any shape whose count or byte size leaves the 32-bit index range.
int32_t checkedElementCount(const std::vector<int32_t>& d, int32_t elementSize, const char* className) {
    // Zeros are left out of the product, so an empty shape must still have its other sizes within
    // the limit. That keeps partial products such as the one in `qlGetN` within 32 bits even when
    // the first size is 0.
    int64_t nonzeroProduct = 1;
    bool anyZero = false;
    for (int32_t s : d) {
        if (s == 0) {
            anyZero = true;
            continue;
        }
        nonzeroProduct *= s;
        // Stopping here keeps the product from overflowing: before each step it is at most 2^31-1,
        // so one more 32-bit factor still fits in 64 bits.
        if (nonzeroProduct > INDEX_LIMIT) break;
    }
    // The byte size has the same limit as the count. A 20000 x 20000 double array has 4e8
    // elements, which passes, but needs 3.2e9 bytes and is refused.
    if (nonzeroProduct > INDEX_LIMIT || nonzeroProduct * elementSize > INDEX_LIMIT)
        raise("ql:array:tooLarge",
              std::string("Requested ") + className + " array exceeds the maximum of 2^31-1 elements and bytes.");
    return anyZero ? 0 : static_cast<int32_t>(nonzeroProduct);
}

// Data blocks are counted apart from the call's blocks, so that a test can see one go astray.
std::atomic<int64_t> liveDataBlocks{0};

namespace {

void* allocateZeroed(int64_t count, int32_t elementSize, const char* className) {
    // A refusal by `allocationMayProceed` takes the same path as a real allocation failure, so
    // both end in the outOfMemory error below.
    void* p = allocationMayProceed()
                  ? allocateZeroedStorage(static_cast<size_t>(count) * static_cast<size_t>(elementSize))
                  : nullptr;
    if (p == nullptr)
        raise("ql:array:outOfMemory", std::string("Out of memory creating a ") + className + " array of " +
                                          std::to_string(count) + " elements.");
    ++liveDataBlocks;
    return p;
}

// Accepts null so that callers can pass both parts without asking whether the array is complex or
// how far its construction got.
void freeData(void* p) {
    if (p == nullptr) return;
    --liveDataBlocks;
    releaseStorage(p);
}

// Builds and registers an array; `storedCount` is the number of elements the data blocks hold.
qlArray* makeArray(qlClassID c, std::vector<int32_t> d, bool complex, bool sparse, int64_t storedCount = -1) {
    // Looked up first because it raises for an unknown class, before anything has been allocated.
    const int32_t elementSize = elementSizeOf(c);
    const char* name = classNameOf(c);
    // The non-throwing form lets a failed allocation be reported as a `HostError` like the other
    // failures here.
    auto* a = new (std::nothrow) qlArray;
    if (a == nullptr) raise("ql:array:outOfMemory", "Out of memory creating an array.");
    try {
        a->classId = c;
        a->complex = complex;
        a->sparse = sparse;
        a->numElements = checkedElementCount(d, elementSize, name);
        a->elementSize = elementSize;
        a->dims = std::move(d);
        // A negative `storedCount` means a dense array, whose blocks hold every element; sparse
        // arrays pass their own capacity.
        if (storedCount < 0) storedCount = a->numElements;
        a->storedCount = storedCount;
        if (c == qlCELL_CLASS || c == qlSTRUCT_CLASS) {
            // Cells and structs get no data block, so `real` stays null. This gives one slot per
            // element, which is right for a cell; a struct's slots are resized once its field
            // names are known.
            a->children.assign(static_cast<size_t>(a->numElements), nullptr);
        } else {
            a->real = allocateZeroed(storedCount, elementSize, name);
            if (complex) a->imag = allocateZeroed(storedCount, elementSize, name);
        }
    } catch (...) {
        // The array is not registered yet, so it is deleted directly rather than through
        // `destroyArrayStorage`, which would note a destruction that had no matching creation.
        freeData(a->real);
        freeData(a->imag);
        delete a;
        throw;
    }
    noteArrayCreated(a);
    return a;
}

// Detaches an array from any call scope before a parent takes ownership of it.
void adopt(qlArray* child) {
    if (child != nullptr && child->owner != nullptr) child->owner->detachArray(child);
}

// The parent takes `value` into `slot`; the element it held before is destroyed.
void replaceChild(qlArray*& slot, qlArray* value) {
    // Detaching comes first, so the value has a single owner by the time the slot holds it. A null
    // value is allowed and simply clears the slot.
    adopt(value);
    if (slot != nullptr) destroyArrayStorage(slot);
    slot = value;
}

// Reads the data as UTF-16 code units, so callers must check for the char class first.
std::string toUtf8(const qlArray* a) {
    return utf8FromUtf16(static_cast<const char16_t*>(a->real), static_cast<size_t>(a->numElements));
}

}  // namespace

int64_t liveArrayDataBlockCount() { return liveDataBlocks.load(); }

// Does not detach `a` from a call scope; `qlDestroyArray` does that beforehand, and children were
// detached when they were stored. Each nested array is noted as destroyed separately.
void destroyArrayStorage(qlArray* a) {
    for (qlArray* child : a->children)
        if (child != nullptr) destroyArrayStorage(child);
    if (!a->borrowed) {  // a borrowed block stays its owner's
        freeData(a->real);
        freeData(a->imag);
    }
    delete a;
    noteArrayDestroyed();
}

}  // namespace ql

extern "C" {

qlClassID qlGetClassID(const qlArray* a) { return a->classId; }
bool qlIsDouble(const qlArray* a) { return a->classId == qlDOUBLE_CLASS; }
bool qlIsSingle(const qlArray* a) { return a->classId == qlSINGLE_CLASS; }
bool qlIsUint8(const qlArray* a) { return a->classId == qlUINT8_CLASS; }
bool qlIsUint32(const qlArray* a) { return a->classId == qlUINT32_CLASS; }
bool qlIsInt32(const qlArray* a) { return a->classId == qlINT32_CLASS; }
bool qlIsLogical(const qlArray* a) { return a->classId == qlLOGICAL_CLASS; }
// A range test, which relies on the numeric class ids lying together between double and uint64.
bool qlIsNumeric(const qlArray* a) { return a->classId >= qlDOUBLE_CLASS && a->classId <= qlUINT64_CLASS; }
bool qlIsChar(const qlArray* a) { return a->classId == qlCHAR_CLASS; }
bool qlIsStruct(const qlArray* a) { return a->classId == qlSTRUCT_CLASS; }
bool qlIsComplex(const qlArray* a) { return a->complex; }
bool qlIsSparse(const qlArray* a) { return a->sparse; }
bool qlIsEmpty(const qlArray* a) { return a->numElements == 0; }

int32_t qlGetNumberOfDimensions(const qlArray* a) { return static_cast<int32_t>(a->dims.size()); }
// Points into the array's own vector, so it must not be used after the array is destroyed.
const int32_t* qlGetDimensions(const qlArray* a) { return a->dims.data(); }
int32_t qlGetM(const qlArray* a) { return a->dims[0]; }

// Folds all sizes after the first into one column count: a 2 x 3 x 4 array reports 12.
int32_t qlGetN(const qlArray* a) {
    int64_t n = 1;
    for (size_t k = 1; k < a->dims.size(); ++k) n *= a->dims[k];
    return static_cast<int32_t>(n);  // bounded at creation
}

int32_t qlGetNumberOfElements(const qlArray* a) { return a->numElements; }
int32_t qlGetElementSize(const qlArray* a) { return a->elementSize; }

void* qlGetData(const qlArray* a) { return a->real; }
double* qlGetPr(const qlArray* a) { return a->classId == qlDOUBLE_CLASS ? static_cast<double*>(a->real) : nullptr; }
void* qlGetImagData(const qlArray* a) { return a->imag; }
double* qlGetPi(const qlArray* a) { return a->classId == qlDOUBLE_CLASS ? static_cast<double*>(a->imag) : nullptr; }
qlLogical* qlGetLogicals(const qlArray* a) {
    return a->classId == qlLOGICAL_CLASS ? static_cast<qlLogical*>(a->real) : nullptr;
}

double qlGetScalar(const qlArray* a) {
    // Empty arrays give 0.0, as do cells and structs, which have no data block. For complex arrays
    // only the real part is read.
    if (a->numElements == 0 || a->real == nullptr) return 0.0;
    return ql::withTypedClass(
        a->classId, [&]<typename T>() { return static_cast<double>(*static_cast<const T*>(a->real)); },
        [] { return 0.0; });
}

// The index counts from zero. Null can mean a wrong class, an index out of range or a slot never
// filled; a returned element still belongs to the cell.
qlArray* qlGetCell(const qlArray* a, int32_t index) {
    if (a->classId != qlCELL_CLASS || index < 0 || index >= a->numElements) return nullptr;
    return a->children[static_cast<size_t>(index)];
}

qlArray* qlGetField(const qlArray* a, int32_t index, const char* name) {
    if (a->classId != qlSTRUCT_CLASS || index < 0 || index >= a->numElements || name == nullptr) return nullptr;
    // Values lie element by element: with 3 fields, field 1 of element 2 is at 2 * 3 + 1 = 7.
    // `qlSetField` uses the same layout.
    for (size_t f = 0; f < a->fieldNames.size(); ++f)
        if (a->fieldNames[f] == name) return a->children[static_cast<size_t>(index) * a->fieldNames.size() + f];
    return nullptr;
}

int qlGetString(const qlArray* a, char* buffer, int32_t length) {
    if (buffer == nullptr || length <= 0) return 1;
    buffer[0] = '\0';
    if (a->classId != qlCHAR_CLASS) return 1;
    const std::string text = ql::toUtf8(a);
    // `length` includes the terminator. Five bytes of text in a buffer of 5 do not fit: 4 are
    // copied, the terminator follows, and the result is 1.
    const bool fits = text.size() < static_cast<size_t>(length);
    const size_t n = fits ? text.size() : static_cast<size_t>(length) - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return fits ? 0 : 1;
}

char* qlArrayToString(const qlArray* a) {
    if (a->classId != qlCHAR_CLASS) return nullptr;
    const std::string text = ql::toUtf8(a);
    // The result is a separate block from `qlMalloc`, independent of the array's lifetime.
    auto* out = static_cast<char*>(qlMalloc(text.size() + 1));
    if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

qlArray* qlCreateNumericArray(int32_t numDims, const int32_t* dims, qlClassID classId, qlComplexity complexity) {
    if (classId == qlCELL_CLASS || classId == qlSTRUCT_CLASS)
        ql::raise("ql:array:invalidClass", "Numeric arrays cannot be of class cell or struct.");
    return ql::makeArray(classId, ql::normalisedDims(numDims, dims), complexity == qlCOMPLEX, false);
}

qlArray* qlCreateNumericMatrix(int32_t m, int32_t n, qlClassID classId, qlComplexity complexity) {
    const int32_t dims[2] = {m, n};
    return qlCreateNumericArray(2, dims, classId, complexity);
}

qlArray* qlCreateLogicalArray(int32_t numDims, const int32_t* dims) {
    return ql::makeArray(qlLOGICAL_CLASS, ql::normalisedDims(numDims, dims), false, false);
}

qlArray* qlDuplicateArray(const qlArray* a) {
    // The source's sizes are already normalised. Passing `storedCount` gives a sparse copy the
    // same capacity, and the copy has blocks of its own even when the source borrows its data.
    qlArray* copy = ql::makeArray(a->classId, a->dims, a->complex, a->sparse, a->storedCount);
    const size_t bytes = static_cast<size_t>(a->storedCount) * a->elementSize;
    if (a->real != nullptr) std::memcpy(copy->real, a->real, bytes);
    if (a->imag != nullptr) std::memcpy(copy->imag, a->imag, bytes);
    try {
        copy->fieldNames = a->fieldNames;
        copy->children.assign(a->children.size(), nullptr);
        for (size_t i = 0; i < a->children.size(); ++i) {
            if (a->children[i] == nullptr) continue;
            qlArray* child = qlDuplicateArray(a->children[i]);
            // The recursive call returns a registered array, so it is detached before the copy
            // takes ownership of it.
            ql::adopt(child);
            copy->children[i] = child;
        }
    } catch (...) {
        // Also destroys the children already placed; the remaining slots are null and are skipped.
        qlDestroyArray(copy);
        throw;
    }
    return copy;
}

double qlGetInf(void) { return std::numeric_limits<double>::infinity(); }
bool qlIsNaN(double x) { return std::isnan(x); }

// ---- beyond the module interface ----

qlArray* qlCreateCellArray(int32_t numDims, const int32_t* dims) {
    return ql::makeArray(qlCELL_CLASS, ql::normalisedDims(numDims, dims), false, false);
}

qlArray* qlCreateStructArray(int32_t numDims, const int32_t* dims, int32_t numFields, const char** fieldNames) {
    qlArray* a = ql::makeArray(qlSTRUCT_CLASS, ql::normalisedDims(numDims, dims), false, false);
    for (int32_t f = 0; f < numFields; ++f) a->fieldNames.emplace_back(fieldNames[f]);
    // Must follow the names, since the slot count is elements times fields: a 1 x 2 struct with 3
    // fields has 6.
    a->children.assign(static_cast<size_t>(a->numElements) * a->fieldNames.size(), nullptr);
    return a;
}

qlArray* qlCreateString(const char* utf8) {
    const std::u16string chars = ql::utf16FromUtf8(utf8);
    // Empty text becomes 0 x 0, other text a single row with one column per UTF-16 unit, so a
    // character outside the basic plane takes two.
    const int32_t dims[2] = {chars.empty() ? 0 : 1, static_cast<int32_t>(chars.size())};
    qlArray* a = ql::makeArray(qlCHAR_CLASS, ql::normalisedDims(2, dims), false, false);
    std::memcpy(a->real, chars.data(), chars.size() * sizeof(char16_t));
    return a;
}

qlArray* qlCreateSparseMatrix(int32_t m, int32_t n, int32_t capacity, qlClassID classId, qlComplexity complexity) {
    const int32_t dims[2] = {m, n};
    // At least one element is stored, so a capacity of zero or less still yields a usable block.
    return ql::makeArray(classId, ql::normalisedDims(2, dims), complexity == qlCOMPLEX, true,
                         capacity > 0 ? capacity : 1);
}

void qlSetCell(qlArray* cell, int32_t index, qlArray* value) {
    if (cell->classId != qlCELL_CLASS || index < 0 || index >= cell->numElements)
        ql::raise("ql:array:invalidIndex", "Cell index out of range.");
    ql::replaceChild(cell->children[static_cast<size_t>(index)], value);
}

// Returns 1 without taking `value` when the class, index or name does not match, so it then still
// belongs to the caller. On success the struct owns it.
int qlSetField(qlArray* a, int32_t index, const char* name, qlArray* value) {
    if (a->classId != qlSTRUCT_CLASS || index < 0 || index >= a->numElements) return 1;
    for (size_t f = 0; f < a->fieldNames.size(); ++f) {
        if (a->fieldNames[f] != name) continue;
        ql::replaceChild(a->children[static_cast<size_t>(index) * a->fieldNames.size() + f], value);
        return 0;
    }
    return 1;
}

void qlDestroyArray(qlArray* a) {
    if (a == nullptr) return;
    // The scope must let go before the storage is deleted, or it would keep a pointer to a freed
    // array. A parent's slot is not cleared, so an element still held by a cell or struct must not
    // be passed here.
    if (a->owner != nullptr) a->owner->detachArray(a);
    ql::destroyArrayStorage(a);
}

const char* qlGetClassName(const qlArray* a) { return ql::classNameOf(a->classId); }

}  // extern "C"

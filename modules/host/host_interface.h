// The host array interface the extension modules are written against.
// Declarations only: the host runtime (libql, libpak) provides the definitions.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Opaque host array: column-major, at least two dimensions, one element class.
typedef struct qlArray_tag qlArray;

typedef enum qlClassID {
    qlCELL_CLASS = 1,
    qlSTRUCT_CLASS = 2,
    qlLOGICAL_CLASS = 3,
    qlCHAR_CLASS = 4,
    qlDOUBLE_CLASS = 6,
    qlSINGLE_CLASS = 7,
    qlINT8_CLASS = 8,
    qlUINT8_CLASS = 9,
    qlINT16_CLASS = 10,
    qlUINT16_CLASS = 11,
    qlINT32_CLASS = 12,
    qlUINT32_CLASS = 13,
    qlINT64_CLASS = 14,
    qlUINT64_CLASS = 15
} qlClassID;

// Second argument of the creation calls: 0 real, 1 complex.
typedef enum qlComplexity { qlREAL = 0, qlCOMPLEX = 1 } qlComplexity;

typedef uint8_t qlLogical;  // one byte, 0 or 1
typedef char16_t qlChar;    // one text character

// Class tests
qlClassID qlGetClassID(const qlArray* a);
bool qlIsDouble(const qlArray* a);
bool qlIsSingle(const qlArray* a);
bool qlIsUint8(const qlArray* a);
bool qlIsUint32(const qlArray* a);
bool qlIsInt32(const qlArray* a);
bool qlIsLogical(const qlArray* a);
bool qlIsNumeric(const qlArray* a);
bool qlIsChar(const qlArray* a);
bool qlIsStruct(const qlArray* a);
bool qlIsComplex(const qlArray* a);
bool qlIsSparse(const qlArray* a);
bool qlIsEmpty(const qlArray* a);

// Shape
int32_t qlGetNumberOfDimensions(const qlArray* a);
const int32_t* qlGetDimensions(const qlArray* a);  // valid while the array lives
int32_t qlGetM(const qlArray* a);                  // rows
int32_t qlGetN(const qlArray* a);                  // product of all sizes but the first
int32_t qlGetNumberOfElements(const qlArray* a);
int32_t qlGetElementSize(const qlArray* a);  // bytes

// Data
void* qlGetData(const qlArray* a);
double* qlGetPr(const qlArray* a);
void* qlGetImagData(const qlArray* a);  // null when real
double* qlGetPi(const qlArray* a);
qlLogical* qlGetLogicals(const qlArray* a);
double qlGetScalar(const qlArray* a);  // first element as a double
qlArray* qlGetCell(const qlArray* a, int32_t index);
qlArray* qlGetField(const qlArray* a, int32_t index, const char* name);  // null when missing
int qlGetString(const qlArray* a, char* buffer, int32_t length);         // 0 on success
char* qlArrayToString(const qlArray* a);                                 // new text, released with qlFree

// Creation: new arrays are zero-filled
qlArray* qlCreateNumericArray(int32_t numDims, const int32_t* dims, qlClassID classId, qlComplexity complexity);
qlArray* qlCreateNumericMatrix(int32_t m, int32_t n, qlClassID classId, qlComplexity complexity);
qlArray* qlCreateLogicalArray(int32_t numDims, const int32_t* dims);
qlArray* qlDuplicateArray(const qlArray* a);  // deep copy

// Memory: null on exhaustion
void* qlMalloc(size_t bytes);
void* qlCalloc(size_t count, size_t size);
void* qlRealloc(void* block, size_t bytes);
void qlFree(void* block);

// Values
double qlGetInf(void);
bool qlIsNaN(double x);

// Errors: printf-style message; ends the module call and never returns.
[[noreturn]] void pakErrMsgIdAndTxt(const char* identifier, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Threads: how many threads one call may compute with (at least 1). The host's setting; work
// split over them must give the same result as one thread.
int32_t pakGetThreadCount(void);

// The one entry point of every module.
__attribute__((visibility("default"))) void pakFunction(int numOutputs, qlArray* outputs[], int numInputs,
                                                        const qlArray* inputs[]);
}

/*
 * Turns a fuzzer's bytes into the arguments of one module call, and writes such calls back as
 * bytes. decodeCall reads the two counts, then decodeArray picks a kind from the tag and reads the
 * body, coming back to itself for the contents of cells and structs. The reads share one FuzzBytes
 * cursor, so their order is the format. CallWriter appends to one byte vector in the same order.
 * Nothing marks where an argument ends, so a change on one side has to be matched on the other.
 */
#include "module_arguments.h"

#include "host_runtime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace fuzz {
namespace {

// Small arrays keep every call fast; the modules' size checks are reached through the scalars.
constexpr std::int64_t kMaxElements = 4096;
// Top-level arguments are depth 0, so containers can sit at depths 0, 1 and 2, and a container tag
// at depth 3 is read as a scalar. With at most 16 elements in a cell, one argument holds at most
// 16 * 16 * 16 = 4096 innermost arrays.
constexpr int kMaxDepth = 3;
constexpr std::int32_t kMaxCellElements = 16;

constexpr double kInf = std::numeric_limits<double>::infinity();
// Inputs name these values by position, so inserting, removing or reordering entries changes what
// stored inputs decode to. The first entry is 0, which is also what a read past the end selects.
const double kSpecialValues[] = {
    0,
    1,
    -1,
    2,
    3,
    4,
    5,
    6,
    7,
    8,
    9,
    10,
    12,
    15,
    16,
    18,
    26,
    31,
    32,
    0.5,
    -0.5,
    1.5,
    0.25,
    0.999,
    127,
    128,
    -128,
    255,
    256,
    32767,
    -32768,
    65535,
    65536,
    2147483647.0,
    -2147483648.0,
    4294967295.0,
    4294967296.0,
    9.2233720368547758e18,
    1.8446744073709552e19,
    1e9,
    -1e9,
    1e300,
    -1e300,
    4.9e-324,
    2.2250738585072014e-308,
    -0.0,
    std::numeric_limits<double>::quiet_NaN(),
    kInf,
    -kInf,
};
constexpr unsigned kSpecialCount = sizeof kSpecialValues / sizeof kSpecialValues[0];

double special(FuzzBytes& in) { return kSpecialValues[in.below(kSpecialCount)]; }

// The numeric kinds and logical are the host's typed classes in their table's order.
qlClassID classOf(Kind kind) {
    // The counter pairs a class's position with the Kind's value: Kind::Int8 is 2, so the third
    // class visited is taken. Kinds after Logical get double.
    qlClassID found = qlDOUBLE_CLASS;
    int index = 0;
    ql::forEachTypedClass([&]<typename C>() {
        if (index++ == static_cast<int>(kind)) found = C::id;
    });
    return kind <= Kind::Logical ? found : qlDOUBLE_CLASS;
}

// NaN gives 0 and values beyond the type saturate, as the host's own conversions do.
template <typename T>
T saturated(double v) {
    if (std::isnan(v)) return T(0);
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(v);
    } else {
        // The limits are tested before the cast because converting an out-of-range double to an
        // integer is undefined. The tests include equality for the sake of 64 bits: the largest
        // int64 becomes 2^63 as a double, one more than fits, and >= catches it. For uint8, 300
        // gives 255 and 7.9 gives 7.
        if (v <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
        if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
        return static_cast<T>(v);
    }
}

template <typename T>
void fillValues(FuzzBytes& in, unsigned mode, T* out, std::size_t count) {
    if (mode == 0) {
        in.copy(out, count * sizeof(T));
        return;
    }
    if (mode == 1) {
        for (std::size_t i = 0; i < count; ++i) out[i] = saturated<T>(special(in));
        return;
    }
    // Start takes the first byte and step the second: bytes 1 and 3 select 1 and 2, giving 1, 3, 5
    // and so on. An infinite step makes element 0 NaN, because infinity times 0 is NaN, and
    // integer types store that as 0.
    const double start = special(in), step = special(in);
    for (std::size_t i = 0; i < count; ++i) out[i] = saturated<T>(start + step * static_cast<double>(i));
}

void fill(FuzzBytes& in, Kind kind, void* data, std::size_t count) {
    // The mode byte is read even when count is 0, so an empty array still spends one byte on it.
    const unsigned mode = in.below(3);
    if (kind > Kind::Logical) return;
    ql::withTypedClass(
        classOf(kind), [&]<typename T>() { fillValues(in, mode, static_cast<T*>(data), count); }, [] {});
    if (kind == Kind::Logical) {
        // The host only ever holds 0 or 1 in a logical element.
        auto* bytes = static_cast<std::uint8_t*>(data);
        // Only the lowest bit is kept, so 255 becomes 1 but 2 becomes 0.
        for (std::size_t i = 0; i < count; ++i) bytes[i] &= 1;
    }
}

// Sizes as the bytes give them, the largest halved until the element count fits the cap.
pak::Dims readShape(FuzzBytes& in, std::int64_t cap) {
    pak::Dims dims(in.below(5));
    for (std::int32_t& d : dims) d = in.byte();
    auto count = [&dims] {
        std::int64_t n = 1;
        for (std::int32_t d : dims) n *= d;
        return n;
    };
    // An empty dims counts as 1 and a zero size as 0, so neither enters the loop under the caps
    // used here, and max_element has something to return. With cap 4096, 200 x 100 becomes 100 x
    // 100, 50 x 100 and then 50 x 50, as a tie halves the first.
    while (count() > cap) {
        std::int32_t& largest = *std::max_element(dims.begin(), dims.end());
        largest /= 2;
    }
    return dims;
}

pak::ArrayPtr decodeArray(FuzzBytes& in, int depth);

pak::ArrayPtr decodeCell(FuzzBytes& in, int depth) {
    const pak::Dims dims = readShape(in, kMaxCellElements);
    pak::ArrayPtr cell(qlCreateCellArray(static_cast<std::int32_t>(dims.size()), dims.data()));
    for (std::int32_t i = 0; i < qlGetNumberOfElements(cell.get()); ++i)
        qlSetCell(cell.get(), i, decodeArray(in, depth + 1).release());
    return cell;
}

pak::ArrayPtr decodeStruct(FuzzBytes& in, int depth) {
    std::vector<std::string> names(in.below(4));
    // Going through c_str cuts the name at its first zero byte, although the whole declared length
    // has been consumed.
    for (std::string& name : names) name = in.text().c_str();
    // These pointers lead into names, which must stay unchanged until the struct has been created.
    std::vector<const char*> pointers;
    for (const std::string& name : names) pointers.push_back(name.c_str());
    const pak::Dims dims = readShape(in, kMaxCellElements / 4);
    pak::ArrayPtr s(qlCreateStructArray(static_cast<std::int32_t>(dims.size()), dims.data(),
                                        static_cast<std::int32_t>(pointers.size()), pointers.data()));
    for (std::int32_t i = 0; i < qlGetNumberOfElements(s.get()); ++i)
        for (const std::string& name : names)
            qlSetField(s.get(), i, name.c_str(), decodeArray(in, depth + 1).release());
    return s;
}

pak::ArrayPtr decodeArray(FuzzBytes& in, int depth) {
    const std::uint8_t tag = in.byte();
    auto kind = static_cast<Kind>(tag % 16);
    if (depth >= kMaxDepth && (kind == Kind::Cell || kind == Kind::Struct)) kind = Kind::Scalar;
    switch (kind) {
        case Kind::Text: return pak::makeString(in.text().c_str());
        case Kind::Cell: return decodeCell(in, depth);
        case Kind::Struct: return decodeStruct(in, depth);
        case Kind::Sparse: {
            const int rows = static_cast<int>(in.below(8)), columns = static_cast<int>(in.below(8));
            return pak::makeSparse(rows, columns, in.byte() & 1 ? qlLOGICAL_CLASS : qlDOUBLE_CLASS);
        }
        case Kind::Scalar: {
            double v;
            in.copy(&v, sizeof v);
            return pak::makeScalar(v);
        }
        default: {
            // Tag 0x13 is a complex uint8 array. Its imaginary part follows the real one with a
            // mode byte of its own, so the two parts may be filled in different ways.
            const bool complex = (tag & 0x10) && kind != Kind::Logical;
            pak::ArrayPtr a = pak::makeNumeric(classOf(kind), readShape(in, kMaxElements), complex);
            const auto count = static_cast<std::size_t>(qlGetNumberOfElements(a.get()));
            fill(in, kind, qlGetData(a.get()), count);
            if (complex) fill(in, kind, qlGetImagData(a.get()), count);
            return a;
        }
    }
}

// The writer's side of fill mode 0: one element of the kind's type, raw.
template <typename T>
void appendRaw(std::vector<std::uint8_t>& bytes, double v) {
    const T value = saturated<T>(v);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

// The width written must equal the size of the element that fill copies into, or the decoder loses
// its place for the rest of the call.
void appendElement(std::vector<std::uint8_t>& bytes, Kind kind, double v) {
    switch (kind) {
        case Kind::Double: return appendRaw<double>(bytes, v);
        case Kind::Single: return appendRaw<float>(bytes, v);
        case Kind::Int8: return appendRaw<std::int8_t>(bytes, v);
        case Kind::Uint8:
        case Kind::Logical: return appendRaw<std::uint8_t>(bytes, v);
        case Kind::Int16: return appendRaw<std::int16_t>(bytes, v);
        case Kind::Uint16: return appendRaw<std::uint16_t>(bytes, v);
        case Kind::Int32: return appendRaw<std::int32_t>(bytes, v);
        case Kind::Uint32: return appendRaw<std::uint32_t>(bytes, v);
        case Kind::Int64: return appendRaw<std::int64_t>(bytes, v);
        case Kind::Uint64: return appendRaw<std::uint64_t>(bytes, v);
        default: return;
    }
}

}  // namespace

// If the bytes end early, the arguments still owed are decoded from zeros, each as a real double
// array with no sizes listed.
DecodedCall decodeCall(FuzzBytes& in) {
    DecodedCall call;
    call.numOutputs = static_cast<int>(in.below(4));
    const unsigned count = in.below(9);
    for (unsigned i = 0; i < count; ++i) call.inputs.push_back(decodeArray(in, 0));
    return call;
}

// Both counts go out as given, so they must be at most 3 and 8 to survive the decoder's modulo.
// numInputs counts top-level arguments only, not the contents of cells and structs.
CallWriter::CallWriter(int numOutputs, int numInputs) {
    bytes_.push_back(static_cast<std::uint8_t>(numOutputs));
    bytes_.push_back(static_cast<std::uint8_t>(numInputs));
}

// A shape reads back unchanged only with at most 4 sizes, each from 0 to 255, and a product within
// the decoder's cap: 4096 for numeric arrays, 16 for cells, 4 for structs.
void CallWriter::shape(const pak::Dims& dims) {
    bytes_.push_back(static_cast<std::uint8_t>(dims.size()));
    for (std::int32_t d : dims) bytes_.push_back(static_cast<std::uint8_t>(d));
}

// The caller must give one value per element, and as many imaginary ones if any, since no count is
// written. Uint8 with dims {1, 2} and values {5, 300} gives the bytes 3, 2, 1, 2, 0, 5, 255.
CallWriter& CallWriter::numeric(Kind kind, const pak::Dims& dims, const std::vector<double>& values,
                                const std::vector<double>& imaginary) {
    bytes_.push_back(static_cast<std::uint8_t>(static_cast<unsigned>(kind) | (imaginary.empty() ? 0 : 0x10)));
    shape(dims);
    bytes_.push_back(0);
    for (double v : values) appendElement(bytes_, kind, v);
    if (!imaginary.empty()) {
        bytes_.push_back(0);
        for (double v : imaginary) appendElement(bytes_, kind, v);
    }
    return *this;
}

CallWriter& CallWriter::scalar(double value) {
    bytes_.push_back(static_cast<std::uint8_t>(Kind::Scalar));
    appendRaw<double>(bytes_, value);
    return *this;
}

// The length is a single byte, so the text can have at most 255 bytes.
CallWriter& CallWriter::text(const std::string& utf8) {
    bytes_.push_back(static_cast<std::uint8_t>(Kind::Text));
    bytes_.push_back(static_cast<std::uint8_t>(utf8.size()));
    bytes_.insert(bytes_.end(), utf8.begin(), utf8.end());
    return *this;
}

CallWriter& CallWriter::cell(const pak::Dims& dims) {
    bytes_.push_back(static_cast<std::uint8_t>(Kind::Cell));
    shape(dims);
    return *this;
}

CallWriter& CallWriter::structure(const std::vector<std::string>& fields, const pak::Dims& dims) {
    bytes_.push_back(static_cast<std::uint8_t>(Kind::Struct));
    bytes_.push_back(static_cast<std::uint8_t>(fields.size()));
    for (const std::string& f : fields) {
        bytes_.push_back(static_cast<std::uint8_t>(f.size()));
        bytes_.insert(bytes_.end(), f.begin(), f.end());
    }
    shape(dims);
    return *this;
}

// The decoder takes rows and columns modulo 8, so only 0 to 7 come back as written.
CallWriter& CallWriter::sparse(int rows, int columns, bool logical) {
    bytes_.push_back(static_cast<std::uint8_t>(Kind::Sparse));
    bytes_.push_back(static_cast<std::uint8_t>(rows));
    bytes_.push_back(static_cast<std::uint8_t>(columns));
    bytes_.push_back(logical ? 1 : 0);
    return *this;
}

}  // namespace fuzz

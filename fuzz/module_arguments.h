// Module call arguments decoded from a fuzzer's bytes, and the writer that encodes calls in the
// same form (for the seed corpus).
//
//   call     := outputs:u8 inputs:u8 argument*          (outputs % 4, inputs % 9)
//   argument := tag:u8 body                             (kind = tag % 16, complex = tag & 0x10)
//   numeric  := shape fill values   shape := count:u8 (% 5) size:u8*
//   fill 0: raw element bytes; 1: one byte per element, an index into the special values;
//   2: a ramp, start and step given as two special-value indices
//   text     := length:u8 bytes (read as UTF-8)     cell := shape argument*
//   struct   := fields:u8 (% 4) (length:u8 name)* shape argument* (element by element, field by field)
//   sparse   := rows:u8 columns:u8 logical:u8       scalar := 8 bytes of a double
#pragma once

#include "fuzz_bytes.h"
#include "pak.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

enum class Kind : std::uint8_t {
    Double,
    Single,
    Int8,
    Uint8,
    Int16,
    Uint16,
    Int32,
    Uint32,
    Int64,
    Uint64,
    Logical,
    Text,
    Cell,
    Struct,
    Sparse,
    Scalar,
};

struct DecodedCall {
    int numOutputs = 0;
    std::vector<pak::ArrayPtr> inputs;
};

// Throws ql::HostError when the host refuses an array the bytes describe.
DecodedCall decodeCall(FuzzBytes& in);

class CallWriter {
public:
    CallWriter(int numOutputs, int numInputs);

    CallWriter& numeric(Kind kind, const pak::Dims& dims, const std::vector<double>& values,
                        const std::vector<double>& imaginary = {});
    CallWriter& scalar(double value);
    CallWriter& text(const std::string& utf8);
    // The elements follow as further arguments, in storage order.
    CallWriter& cell(const pak::Dims& dims);
    // The values follow as further arguments, element by element, field by field.
    CallWriter& structure(const std::vector<std::string>& fields, const pak::Dims& dims);
    CallWriter& sparse(int rows, int columns, bool logical);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void shape(const pak::Dims& dims);
    std::vector<std::uint8_t> bytes_;
};

}  // namespace fuzz

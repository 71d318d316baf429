// Reading a fuzzer's bytes as a stream of small decisions. Past the end every read gives 0, so
// any input, however short, decodes to something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz {

class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    // A value below n (n > 0).
    unsigned below(unsigned n) { return byte() % n; }

    // count raw bytes into out, zeros past the end.
    void copy(void* out, std::size_t count) {
        const std::size_t have = at_ < size_ ? std::min(count, size_ - at_) : 0;
        if (have > 0) std::memcpy(out, data_ + at_, have);
        std::memset(static_cast<std::uint8_t*>(out) + have, 0, count - have);
        at_ += have;
    }

    // A length byte, then that many bytes.
    std::string text() {
        std::string s(byte(), '\0');
        copy(s.data(), s.size());
        return s;
    }

    bool exhausted() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace fuzz

#include "text_encoding.h"

#include <cstdint>

namespace ql {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one character at s (not at its end) and advances s past what it used. A lead byte
// whose continuation bytes are missing uses only itself; overlong forms, surrogates and values
// beyond U+10FFFF are replaced as well.
char32_t decodeOne(const unsigned char*& s) {
    const unsigned char lead = *s++;
    if (lead < 0x80) return lead;
    int length = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 1, c = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2, c = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3, c = lead & 0x07, smallest = 0x10000;
    } else {
        return REPLACEMENT;
    }
    for (int i = 0; i < length; ++i) {
        if (!isContinuation(*s)) return REPLACEMENT;  // the terminating NUL is never a continuation
        c = (c << 6) | (*s++ & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return REPLACEMENT;
    return c;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u < 0xDC00; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u < 0xE000; }

}  // namespace

std::u16string utf16FromUtf8(const char* utf8) {
    std::u16string units;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s != 0) {
        const char32_t c = decodeOne(s);
        if (c >= 0x10000) {
            // Beyond the 16-bit range: stored as a surrogate pair.
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    return units;
}

std::string utf8FromUtf16(const char16_t* units, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        char32_t c = units[i];
        if (isHighSurrogate(c) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            c = REPLACEMENT;  // an unpaired half has no UTF-8 form
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace ql

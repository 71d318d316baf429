// Text arrays hold UTF-16 code units; callers speak UTF-8. The two conversions never fail:
// a malformed or truncated sequence becomes U+FFFD, so no byte past the text is read and no
// stray byte is taken for part of a character.
#pragma once

#include <string>

namespace ql {

std::u16string utf16FromUtf8(const char* utf8);
std::string utf8FromUtf16(const char16_t* units, size_t count);

}  // namespace ql

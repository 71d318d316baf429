// The modules' error call: formats the message and unwinds the module call.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "host_error.h"
#include "host_interface.h"

// Formats a module's printf-style message and throws it with the identifier as a HostError,
// unwinding the module call. A null format gives an empty message.
extern "C" void pakErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
    std::string message;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        va_list copy;
        // Measuring uses up a va_list, so it works on a copy.
        va_copy(copy, args);
        const int needed = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (needed > 0) {
            // Leaves room for vsnprintf's final NUL, trimmed afterwards.
            message.resize(static_cast<size_t>(needed) + 1);
            std::vsnprintf(message.data(), message.size(), format, args);
            message.resize(static_cast<size_t>(needed));
        }
        va_end(args);
    }
    throw ql::HostError(identifier != nullptr ? identifier : "", message);
}

// For tests that call a module's units directly, outside a module call: the host error a call
// raised, in one string that a single comparison checks whole.
#pragma once

#include <string>

#include "host_error.h"

// The error f raised, as "identifier|message", or "no error".
template <typename F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (const ql::HostError& e) {
        return e.identifier() + "|" + e.what();
    }
    return "no error";
}

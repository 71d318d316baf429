// The exception that carries a host error (identifier and message) out of a module call.
#pragma once

#include <stdexcept>
#include <string>

namespace ql {

class HostError : public std::runtime_error {
public:
    HostError(std::string identifier, const std::string& message)
        : std::runtime_error(message), identifier_(std::move(identifier)) {}
    const std::string& identifier() const { return identifier_; }

private:
    std::string identifier_;
};

[[noreturn]] void raise(const std::string& identifier, const std::string& message);

}  // namespace ql

// The one error every picture reader and writer throws.
#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace doodle {

// A picture file could not be read or written; what() is the text for the error box.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const std::string& message) : std::runtime_error(message) {}
    explicit PictureError(const QString& message) : std::runtime_error(message.toStdString()) {}
    explicit PictureError(const char* message) : std::runtime_error(message) {}
};

}  // namespace doodle

// A private X server for one test program: Xvfb on a display number it picks itself, reachable
// only with a fresh cookie, stopped (and its children's death assured) when the object goes.
#pragma once

#include <sys/types.h>

#include <string>

class VirtualDisplay {
public:
    // Starts the server and waits until it accepts connections; ok() tells whether it did,
    // error() why not.
    explicit VirtualDisplay(const std::string& folder);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string& error() const { return error_; }
    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }
    // The authority file clients need, for XAUTHORITY.
    const std::string& authority() const { return authority_; }

private:
    bool writeAuthority();
    void stop();

    std::string folder_;
    std::string authority_;
    std::string display_;
    std::string error_;
    pid_t server_ = -1;
};

#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

namespace {

constexpr int ReadyTimeoutMs = 20000;

void put16(std::ofstream& out, std::size_t value) {
    out.put(static_cast<char>((value >> 8) & 0xFF));
    out.put(static_cast<char>(value & 0xFF));
}

void putCounted(std::ofstream& out, const std::string& bytes) {
    put16(out, bytes.size());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Waits up to timeoutMs for the child to end; true when it did.
bool reap(pid_t pid, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& folder) : folder_(folder), authority_(folder + "/Xauthority") {
    if (!writeAuthority()) {
        error_ = "cannot write " + authority_;
        return;
    }
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        error_ = "cannot make a pipe";
        return;
    }
    const std::string log = folder_ + "/Xvfb.log";
    server_ = fork();
    if (server_ == 0) {
        // The server must not outlive the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (ready[1] == 3) fcntl(3, F_SETFD, 0);
        else dup2(ready[1], 3);  // the copy is not closed on exec
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (logFd >= 0) {
            dup2(logFd, 1);
            dup2(logFd, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-auth", authority_.c_str(), "-nolisten", "tcp", "-screen", "0",
               "800x600x24", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    if (server_ < 0) {
        close(ready[0]);
        error_ = "cannot fork";
        return;
    }
    // Xvfb writes the display number it took once it accepts connections.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ReadyTimeoutMs);
    while (number.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[16];
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        error_ = "Xvfb did not start (see " + log + ")";
        stop();
        return;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
}

VirtualDisplay::~VirtualDisplay() { stop(); }

bool VirtualDisplay::writeAuthority() {
    // One MIT-MAGIC-COOKIE-1 entry of the wildcard family with no display number: clients
    // use it for whatever display the server takes, and the server accepts only its cookie.
    std::random_device random;
    std::string cookie(16, '\0');
    for (char& byte : cookie) byte = static_cast<char>(random() & 0xFF);
    std::ofstream out(authority_, std::ios::binary | std::ios::trunc);
    put16(out, 0xFFFF);
    putCounted(out, "");
    putCounted(out, "");
    putCounted(out, "MIT-MAGIC-COOKIE-1");
    putCounted(out, cookie);
    return static_cast<bool>(out);
}

void VirtualDisplay::stop() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    if (!reap(server_, 5000)) {
        kill(server_, SIGKILL);
        waitpid(server_, nullptr, 0);
    }
    server_ = -1;
}

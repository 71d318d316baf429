// Peers that are programs of their own (libjpeg-turbo's cjpeg and djpeg): run each as a child
// process with a fixed argument vector, no shell involved, and compare medians, since a peer
// run as a separate process on a busy machine varies more than a call in the same process.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace bench {

// True when the program ran and exited with status 0.
inline bool runProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Keeps each benchmark's median time (in its unit) for the ratios printed after the table.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints ours / peer, and against the aim when one is given (> 0).
    void printRatio(const std::string& ours, const std::string& peer, double aim = 0) const {
        auto o = medians.find(ours), p = medians.find(peer);
        if (o == medians.end() || p == medians.end()) return;
        const double ratio = o->second / p->second;
        std::printf("%s / %s = %.2f x (median)", ours.c_str(), peer.c_str(), ratio);
        if (aim > 0) std::printf(", aim <= %.1f: %s", aim, ratio <= aim ? "met" : "NOT met");
        std::printf("\n");
    }
};

}  // namespace bench

// What the benchmark programs print after Google Benchmark's own table: for each case, our time
// over the peer's from the same run, and the share of the machine's memory limit our kernel
// reaches. The limit is measured in the same run too: memory/read streams a buffer far larger
// than the caches, memory/copy copies one (bytes moved = read + written).
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Seconds per iteration of every benchmark that ran, by name.
class TimeCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0 || run.error_occurred) continue;
            std::string name = run.benchmark_name();
            const std::string suffix = "/real_time";
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                name.resize(name.size() - suffix.size());
            seconds[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

constexpr std::size_t LIMIT_BYTES = std::size_t{512} << 20;

inline void MemoryRead(benchmark::State& state) {
    std::vector<uint64_t> buffer(LIMIT_BYTES / sizeof(uint64_t), 1);
    for (auto _ : state) {
        uint64_t sum[4] = {0, 0, 0, 0};
        for (std::size_t k = 0; k + 4 <= buffer.size(); k += 4)
            for (int lane = 0; lane < 4; ++lane) sum[lane] += buffer[k + static_cast<std::size_t>(lane)];
        benchmark::DoNotOptimize(sum);
    }
}

inline void MemoryCopy(benchmark::State& state) {
    std::vector<char> from(LIMIT_BYTES / 2, 1), to(LIMIT_BYTES / 2, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

inline void registerMemoryLimit() {
    benchmark::RegisterBenchmark("memory/read", MemoryRead)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("memory/copy", MemoryCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
}

struct Comparison {
    std::string label;
    std::string ours;        // benchmark name of our routine
    std::string peer;        // benchmark name of the peer's, or empty
    double bytesMoved = 0;   // read + written by our kernel per iteration, 0 when not streaming
    double peerSeconds = 0;  // a peer timed outside Google Benchmark (0: take `peer`)
};

inline void printComparisons(const TimeCollector& times, const std::vector<Comparison>& rows) {
    auto seconds = [&](const std::string& name) {
        const auto found = times.seconds.find(name);
        return found == times.seconds.end() ? 0.0 : found->second;
    };
    const double read = seconds("memory/read"), copy = seconds("memory/copy");
    const double readRate = read > 0 ? LIMIT_BYTES / read : 0;
    const double moveRate = copy > 0 ? LIMIT_BYTES / copy : 0;  // half read, half written
    if (moveRate > 0)
        std::printf("\nMemory limit of one core: read %.1f GB/s, copy %.1f GB/s moved (read + written)\n",
                    readRate / 1e9, moveRate / 1e9);
    else std::printf("\n");
    std::printf("%-52s %10s %10s %12s %14s\n", "case", "ours ms", "peer ms", "ours/peer", "of the limit");
    for (const Comparison& row : rows) {
        const double ours = seconds(row.ours);
        const double peer = row.peerSeconds > 0 ? row.peerSeconds : row.peer.empty() ? 0.0 : seconds(row.peer);
        if (ours <= 0) continue;
        std::printf("%-52s %10.2f ", row.label.c_str(), ours * 1e3);
        if (peer > 0) std::printf("%10.2f %11.2fx ", peer * 1e3, ours / peer);
        else std::printf("%10s %12s ", "-", "-");
        if (row.bytesMoved > 0 && moveRate > 0) std::printf("%13.0f%%", 100.0 * row.bytesMoved / ours / moveRate);
        std::printf("\n");
    }
    std::printf("(ours/peer below 1 means ours is faster.)\n");
}

// Runs everything registered and prints the comparisons.
inline int runAndCompare(int argc, char** argv, const std::vector<Comparison>& rows) {
    benchmark::Initialize(&argc, argv);
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    printComparisons(times, rows);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

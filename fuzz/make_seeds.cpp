// Writes the seed corpus: make_seeds OUTDIR TARGET... puts each target's seeds in OUTDIR/TARGET.
// Every seed is made here, by the project's own writers, from nothing but code.
#include "module_seeds.h"
#include "picture_seeds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<std::uint8_t>> seedsFor(const std::string& target) {
    const std::string modulePrefix = "module_", picturePrefix = "picture_";
    if (target.starts_with(modulePrefix)) return fuzz::moduleSeeds(target.substr(modulePrefix.size()));
    if (target.starts_with(picturePrefix)) return fuzz::pictureSeeds(target.substr(picturePrefix.size()));
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_seeds OUTDIR TARGET...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / argv[i];
        std::filesystem::create_directories(folder);
        int n = 0;
        for (const std::vector<std::uint8_t>& seed : seedsFor(argv[i])) {
            std::ofstream out(folder / ("seed-" + std::to_string(n++)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        }
        std::printf("%s: %d seeds\n", argv[i], n);
    }
    return 0;
}

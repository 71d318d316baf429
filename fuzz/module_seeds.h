// Well-formed calls of each module, written in the fuzz targets' argument encoding, so that the
// fuzzer starts past the argument checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Empty for a module this list does not know; its fuzzer then starts from nothing.
std::vector<std::vector<std::uint8_t>> moduleSeeds(const std::string& module);

}  // namespace fuzz

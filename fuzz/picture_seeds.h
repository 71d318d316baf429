// Small pictures of every kind each reader handles, written by the project's own code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// format: "bmp", "png" or "jpeg".
std::vector<std::vector<std::uint8_t>> pictureSeeds(const std::string& format);

}  // namespace fuzz

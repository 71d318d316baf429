// Calls the example module by path and an installed module (geofillpak) by name through the
// installed runtime, and prints the results; exits 1 when a call fails or gives a wrong result.
#include "pak.h"

#include <iostream>

int main() {
    auto image = pak::makeArray<uint8_t>({2, 2}, {0, 1, 128, 255});
    const pak::CallResult r = pak::call(NEGATE_MODULE, {image.get()});
    if (!r.ok) {
        std::cerr << r.identifier << ": " << r.message << "\n";
        return 1;
    }
    const std::vector<uint8_t> result = pak::values<uint8_t>(r.output(0));
    for (int v : result) std::cout << v << ' ';
    std::cout << '\n';
    if (result != std::vector<uint8_t>{255, 254, 127, 0}) return 1;

    // The runtime finds its own modules beside itself, with no search path set.
    auto marker = pak::makeArray<uint8_t>({1, 3}, {5, 0, 0});
    auto mask = pak::makeArray<uint8_t>({1, 3}, {9, 7, 2});
    const pak::CallResult filled = pak::call("geofillpak", {marker.get(), mask.get()});
    if (!filled.ok) {
        std::cerr << filled.identifier << ": " << filled.message << "\n";
        return 1;
    }
    return pak::values<uint8_t>(filled.output(0)) == std::vector<uint8_t>{5, 5, 2} ? 0 : 1;
}

/*
 * Builds structuring elements as lists of offsets, from a mask or from a connectivity number, and
 * applies them to logical images by brute force. Both builders produce the same Element form, so
 * the binary operation accepts either and visits each pixel's neighbours through forEachInside.
 */
#include "reference.h"

#include <cstdlib>

namespace ref {

std::vector<Element> maskElements(const Dims& maskDims, const std::vector<double>& mask) {
    std::vector<Element> elements;
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == 0) continue;
        Element e{{}, static_cast<int32_t>(i)};
        int64_t rest = static_cast<int64_t>(i);
        for (int32_t size : maskDims) {
            // Integer division puts an even size's centre at the lower middle: size 4 gives 3 / 2
            // = 1, so offsets run from -1 to 2.
            const int32_t centre = (size - 1) / 2;
            e.offset.push_back(static_cast<int32_t>(rest % size) - centre);
            rest /= size;
        }
        elements.push_back(e);
    }
    return elements;
}

std::vector<Element> connectivityElements(int connectivity) {
    const int numDims = connectivity == 4 || connectivity == 8 ? 2 : 3;
    const int maxNonzero = connectivity == 4 || connectivity == 6 ? 1 : connectivity == 26 ? 3 : 2;
    std::vector<Element> elements;
    int total = 1;
    for (int k = 0; k < numDims; ++k) total *= 3;
    for (int i = 0; i < total; ++i) {
        Element e{{}, 0};
        int rest = i, nonzero = 0;
        for (int k = 0; k < numDims; ++k) {
            e.offset.push_back(rest % 3 - 1);
            nonzero += e.offset.back() != 0;
            rest /= 3;
        }
        if (nonzero <= maxNonzero) elements.push_back(e);
    }
    return elements;
}

std::vector<uint8_t> binary(const Dims& dims, const std::vector<uint8_t>& in, const std::vector<Element>& se,
                            bool dilate) {
    std::vector<uint8_t> out(in.size());
    for (int64_t x = 0; x < countOf(dims); ++x) {
        // These starting values stand when no offset lands inside: dilation then gives 0 and
        // erosion 1.
        bool any = false, all = true;
        forEachInside(dims, x, se, dilate ? -1 : 1, [&](int64_t y, const Element&) {
            any = any || in[y] != 0;
            all = all && in[y] != 0;
        });
        out[x] = dilate ? any : all;
    }
    return out;
}

}  // namespace ref

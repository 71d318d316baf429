/*
 * Builds an image's walker from a neighbourhood that is negated beforehand on request and freed on
 * return.
 */
#include "work_memory.h"

WalkerPtr walkerForImage(const qlArray* domain, const qlArray* image, bool reflect) {
    NeighborhoodPtr nh(neighborhoodFromDomain(domain, CENTER_MIDDLE_LOW));
    if (reflect) reflectNeighborhood(nh.get());
    return WalkerPtr(createWalker(nh.get(), qlGetDimensions(image), qlGetNumberOfDimensions(image), 0));
}

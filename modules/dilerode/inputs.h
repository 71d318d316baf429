// The checks every call passes before a method runs, in the order that decides which error
// a caller sees first.
#pragma once

#include "host_interface.h"

void check_inputs(int numInputs, const qlArray* inputs[]);

// Raises at the first NaN of a double or single image, in storage order.
void check_for_nans(const qlArray* image);

// The checks of the methods themselves, made when a method starts.

// The logical-image error of dilate_binary (dilate) or erode_binary.
void check_logical_image(const qlArray* image, bool dilate);

// uint32 and 2-D.
void check_packed_image(const qlArray* image);

// M of the packed erosion, nonnegative and finite, as a whole number.
double packed_erosion_m(int numInputs, const qlArray* inputs[]);

// The packed methods take 2-D neighbourhoods only (after the image and M checks).
void check_packed_domain(const qlArray* domain);

// The flat methods take no logical image.
void check_flat_image(const qlArray* image);

// The nonflat methods need a mask: one height per offset.
void check_nonflat_domain(const qlArray* domain);

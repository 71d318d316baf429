// The eight methods of the module. Each takes the entry point's arguments unchanged, reads
// the inputs it needs and leaves its result in output slot 1.
#pragma once

#include "host_interface.h"

using MethodHandler = void (*)(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]);

void dilate_binary(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]);
void erode_binary(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]);
void dilate_binary_packed(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]);
void erode_binary_packed(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]);
void dilate_gray_flat(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]);
void erode_gray_flat(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]);
void dilate_gray_nonflat(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]);
void erode_gray_nonflat(int numOutputs, qlArray* outputs[], int numInputs, const qlArray* inputs[]);

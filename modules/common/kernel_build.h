// Included by kernel files only: CMake compiles each of them once per instruction set
// (pak_add_module's DISPATCHED files), naming the set in PAK_KERNEL_BUILD and letting the
// compiler use it. Whatever such a file defines carries KERNEL_BUILD in its template arguments
// or has internal linkage (as these constants have), so the builds never stand in for one
// another at link time.
#pragma once

#include "cpu_dispatch.h"

constexpr InstructionSet KERNEL_BUILD = InstructionSet::PAK_KERNEL_BUILD;

// The width of the vectors this build's loops are written for.
constexpr int KERNEL_VECTOR_BYTES = KERNEL_BUILD == InstructionSet::AVX2 ? 32 : 16;

// The entry points that libFuzzer calls: with each input, which every fuzz target defines, and
// once before the first, which a target may define.

#pragma once

#include <cstddef>
#include <cstdint>

// Declared apart from the definitions so that each has the prototype clang's
// -Wmissing-prototypes asks of a function with external linkage.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// Called once before the first input, by the targets that define it.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);

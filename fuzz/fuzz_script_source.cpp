// Fuzz target: any bytes as script source text (and, when they begin with the magic, as a
// compiled file): the compiler, the interpreter, the compiled-file writer and reader and the
// saved state must never crash or leak.
#include "FuzzScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::Run(data, size); }

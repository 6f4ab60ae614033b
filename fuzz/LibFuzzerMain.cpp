// The libFuzzer entry (clang's -fsanitize=fuzzer provides main).
#include "fuzz/TaskFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzTaskFile(data, size);
}

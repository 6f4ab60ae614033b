// The fuzz entry shared by the libFuzzer target and the corpus replay.
#ifndef FUZZ_TASKFILEFUZZ_H
#define FUZZ_TASKFILEFUZZ_H

#include <cstddef>
#include <cstdint>

// Runs one input (the bytes of a task file) through every reader of task
// files; answers 0. Uses one temporary task file per process.
int FuzzTaskFile(const uint8_t* data, size_t size);

#endif  // FUZZ_TASKFILEFUZZ_H

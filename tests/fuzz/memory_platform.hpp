// The platform functions over memory, for running the whole dialogue
// inside the fuzzer: standard input is a given byte string, standard output
// a growing string, and the environment asks for the engine's portable code
// (FENJIE_CPU=generic) on every other length of input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fenjie_fuzz {

// Makes `data` the whole standard input of the next run and empties the
// output.  The bytes must stay alive until the run ends.
void memory_reset(const std::uint8_t* data, std::size_t size);

// Everything written to standard output since memory_reset().
const std::string& memory_output();

}  // namespace fenjie_fuzz

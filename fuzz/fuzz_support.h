// Shared pieces of the fuzz harnesses: a scratch directory of the fuzzing process into
// which inputs are written as the files the readers open, and a guard that turns an
// end of run inside a reader into a return, with the reader's console output swallowed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace fuzz {

// Absolute path of the process's scratch directory, created on first use and removed
// when the process ends.
const std::string& scratch_directory();

// scratch_directory() + "/" + name
std::string scratch_path(std::string_view name);

void write_scratch_file(std::string_view name, const std::uint8_t* data, std::size_t size);
void write_scratch_file(std::string_view name, std::string_view bytes);
void remove_scratch_file(std::string_view name);

// Runs body with standard output and error captured; an end of run inside it returns
// here. Returns the exit code the run ended with, or -1 when body returned.
int run_guarded(const std::function<void()>& body);

// Splits fuzz input into pieces (at most five) at a separator byte sequence that random mutation
// seldom makes by accident but that seeds can carry: "\n--8<--\n".
struct InputPieces {
  std::string pieces[5];
};
InputPieces split_input(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz

#pragma once
// The instructions a program runs, counted by valgrind's callgrind over all
// its threads. Unlike its wall or processor time, the count does not move
// with what else the machine runs, so it weighs a small difference between
// two runs on a shared machine.

#include <string>
#include <vector>

// The count for `program` with `args`, or -1 when valgrind is missing or
// the run did not end normally. `scratch` is a file the count is read back
// from; it is removed.
long long count_instructions(const std::string& program, const std::vector<std::string>& args,
                             const std::string& scratch);
// Whether valgrind is on PATH.
bool can_count_instructions();

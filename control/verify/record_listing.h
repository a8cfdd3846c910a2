#pragma once
// A readable listing of a verification file, one line per record.

#include <cstdio>
#include <string>

namespace verify {

// False with the reason (file, offset) when the file cannot be read or
// holds a damaged record.
bool dump_records(const std::string& path, std::FILE* out, std::string& error);

}  // namespace verify

#pragma once
// Opening a program file. A folder opens here like a file and then reads as
// empty, so a folder named as a program would run as a program without a
// line; Windows, where the programs come from, refuses it like a missing
// file, and so does this.

#include <sys/stat.h>

#include <cstdio>

namespace nolvex {

// The file opened for reading, or null when it cannot be opened or is a
// folder.
inline std::FILE* OpenProgramFile(const char* path) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    struct stat status {};
    if (file && (::fstat(::fileno(file), &status) != 0 || S_ISDIR(status.st_mode))) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

}  // namespace nolvex

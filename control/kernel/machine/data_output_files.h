#pragma once
// Data output files: NC programs write lines of text (positions, date and
// time, cycle times, pass count, tool) to files that stay open from one
// data-output command to the next and are closed at the end of the run.
//
// A relative file name resolves against the process's current folder,
// which the shell sets to the machine's configuration folder; names are
// matched without regard to case, as the programs were written for.

#include <cstdint>
#include <cstdio>
#include <string>

struct ControlContext;

struct DataFile {
    DataFile* next = nullptr;
    std::string name;     // as the program gave it; compared without case
    bool exempt = false;  // kept open by data_file_close and data_files_close_all
    std::FILE* file = nullptr;
};

// The open entry of that name (without case), or null. The empty name
// means the first open file.
DataFile* data_file_find(ControlContext* ctx, const char* name);
// Opens the file for appending or anew; null when it cannot be opened.
DataFile* data_file_open(ControlContext* ctx, const char* path, bool append);
void data_files_add(ControlContext* ctx, DataFile* entry);
// Expands the fields and escapes of the text and writes it as one line,
// through to the file system; false (with `error`, when given, the reason)
// when the line could not be written whole (a full disk).
bool data_file_write(ControlContext* ctx, DataFile* entry, const char* text, int32_t positionSource,
                     std::string* error = nullptr);
// Closes the file unless the entry is exempt; false when what it held could
// not be written.
bool data_file_close(ControlContext* ctx, DataFile* entry);
// Unlinks and frees the entry.
void data_files_remove(ControlContext* ctx, DataFile* entry);
// The end of a run: every file closed, the list emptied.
void data_files_close_all(ControlContext* ctx);
// Number of open entries (tests, diagnostics).
int data_files_count(ControlContext* ctx);

// "01:05" for 65 seconds, "0:05" for 5, "1:02:05" for 3725.
std::string format_duration(int64_t seconds);
// The line the text expands to (without the line break).
std::string data_output_expand(ControlContext* ctx, const char* text, int32_t positionSource);

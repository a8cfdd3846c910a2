#pragma once
// The kernel's line-oriented handle on a program text: one text server
// (owned, may be null), the cached line count and the program's path. The
// look-ahead reads lines through it; MDI runs fill the spare handle's buffer.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "control/kernel/parse/text_server.h"

struct KernelServices;

// A line read for the interpreter: at most 127 characters and the terminator.
constexpr int32_t kProgramLineSize = 128;

struct ProgramText {
    std::unique_ptr<CTextServer> server;
    std::atomic<int32_t> lineCount{1};  // written on a run or document change, read by the readout thread

    // The document may be saved under a new name while the readout thread
    // shows the path: both go through the lock.
    std::string Path() const {
        std::lock_guard guard(pathLock_);
        return path_;
    }
    void SetPath(std::string path) {
        std::lock_guard guard(pathLock_);
        path_ = std::move(path);
    }

private:
    mutable std::mutex pathLock_;
    std::string path_;
};

// Something that can hand out a text server over its text (an editor view
// gives a snapshot taken now).
class TextServerSource {
public:
    virtual ~TextServerSource() = default;
    virtual std::unique_ptr<CTextServer> CreateTextServer() = 0;
};

// A handle over a new hidden buffer of its own; null when that cannot be had.
ProgramText* program_text_create();
void program_text_free(ProgramText* text);
// Replaces the server (deleting the previous one) and caches its line count.
void program_text_set_server(ProgramText* text, std::unique_ptr<CTextServer> server);
// With a source its server becomes the text's server; with null, no server.
void program_text_attach_view(ProgramText* text, TextServerSource* source);
// A file on disk becomes the text's server and path; false with a message
// when it cannot be read.
bool program_text_open_file(ProgramText* text, const std::string& path, std::string& error);

// The server's line count; 1 when there is no server.
int32_t program_text_line_count(ProgramText* text);
// Fills the buffer (kProgramLineSize characters) with at most 127 characters
// of the line, always terminated; a missing line reads as the empty text.
char* program_text_read_line(ProgramText* text, int32_t line, char* buffer);
std::string program_text_line(ProgramText* text, int32_t line);
// The line for running it: up to 128 characters, so that a line longer than
// 127 shows itself and is refused instead of running cut. Written into
// `into`, whose storage is reused.
void program_text_line_or_overflow(ProgramText* text, int32_t line, std::string& into);
// How many lines from `line` on surely hold none of `chars` (0: unknown).
int32_t program_text_lines_without_any(ProgramText* text, int32_t line, const char* chars);
void program_text_select_all(ProgramText* text);
void program_text_clear_selection(ProgramText* text);
void program_text_insert_line(ProgramText* text, const char* line, int32_t at);

// Puts these functions into the kernel's service table (program texts of
// the controller, the lines the look-ahead reads).
void program_text_install_services(KernelServices& services);

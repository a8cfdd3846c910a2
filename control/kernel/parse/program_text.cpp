/*
 * Gives program lines to the kernel through a ProgramText handle that owns one replaceable text
 * server. Creating, attaching a view and opening a file differ only in which server they put in;
 * reading and editing then go to whichever is there. Without a handle or server, reads give a line
 * count of 1 and empty text, and edits do nothing.
 */
#include "control/kernel/parse/program_text.h"

#include <new>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/parse/ts_edit.h"
#include "control/kernel/parse/ts_file.h"

ProgramText* program_text_create() {
    auto server = std::unique_ptr<CTSEdit>(new (std::nothrow) CTSEdit());
    // The hidden buffer must exist before the handle does; on either failure the unique_ptr frees
    // the server.
    if (!server || !server->CreateHiddenEdit()) return nullptr;
    auto* text = new (std::nothrow) ProgramText();
    if (!text) return nullptr;
    text->server = std::move(server);
    return text;
}

void program_text_free(ProgramText* text) { delete text; }

void program_text_set_server(ProgramText* text, std::unique_ptr<CTextServer> server) {
    if (!text) return;
    text->server = std::move(server);
    // Counted after the move, so the cached number belongs to the new server.
    text->lineCount = program_text_line_count(text);
}

void program_text_attach_view(ProgramText* text, TextServerSource* source) {
    program_text_set_server(text, source ? source->CreateTextServer() : nullptr);
}

bool program_text_open_file(ProgramText* text, const std::string& path, std::string& error) {
    if (!text) {
        error = "no program text";
        return false;
    }
    std::unique_ptr<CTSFile> server = CTSFile::Open(path, error);
    // A failed open returns before anything changes: the old server and path stay in use.
    if (!server) return false;
    program_text_set_server(text, std::move(server));
    text->SetPath(path);
    return true;
}

int32_t program_text_line_count(ProgramText* text) { return text && text->server ? text->server->GetLineCount() : 1; }

char* program_text_read_line(ProgramText* text, int32_t line, char* buffer) {
    int32_t length = 0;
    if (text && text->server) length = text->server->GetLine(line, buffer, kProgramLineSize - 1);
    if (length < 0) length = 0;
    // GetLine writes no terminator; the size of 127 passed to it keeps this index inside the
    // buffer.
    buffer[length] = '\0';
    return buffer;
}

std::string program_text_line(ProgramText* text, int32_t line) {
    char buffer[kProgramLineSize];
    return program_text_read_line(text, line, buffer);
}

// A 200-character line arrives here as 128 characters but as 127 from program_text_read_line, so
// only this form reveals that the line is too long.
void program_text_line_or_overflow(ProgramText* text, int32_t line, std::string& into) {
    // A file held in memory hands out the line in place: one copy, into the
    // text the parser may change.
    if (std::string_view view; text && text->server && text->server->ViewLine(line, kProgramLineSize, view)) {
        into.assign(view);
        return;
    }
    char buffer[kProgramLineSize + 1];
    int32_t length = 0;
    if (text && text->server) length = text->server->GetLine(line, buffer, kProgramLineSize);
    into.assign(buffer, static_cast<std::size_t>(length < 0 ? 0 : length));
}

int32_t program_text_lines_without_any(ProgramText* text, int32_t line, const char* chars) {
    return text && text->server ? text->server->LinesWithoutAny(line, chars) : 0;
}

void program_text_select_all(ProgramText* text) {
    if (text && text->server) text->server->SetSel(0, -1, true);
}

// Deletes the selected text, not just the highlight; after program_text_select_all it empties the
// program.
void program_text_clear_selection(ProgramText* text) {
    if (text && text->server) text->server->ClearSel();
}

// Leaves the cached lineCount as it was, while program_text_line_count asks the server afresh.
void program_text_insert_line(ProgramText* text, const char* line, int32_t at) {
    if (text && text->server) text->server->InsertLine(at, line);
}

void program_text_install_services(KernelServices& services) {
    services.programTextCreate = [] { return program_text_create(); };
    services.programTextDestroy = [](ProgramText* text) { program_text_free(text); };
    services.programLineCount = [](ProgramText* text) { return program_text_line_count(text); };
    // Uses the 128-character read, so the caller can detect an overlong line.
    services.programReadLine = [](ProgramText* text, int line, std::string& into) {
        program_text_line_or_overflow(text, line, into);
    };
}

// The list of open data output files. One list for the one controller
// context; the run thread uses it during a run, the user-interface thread
// at the end of the run.
#include "control/kernel/machine/data_output_files.h"

#include <unistd.h>

#include "control/kernel/exec/command_handlers.h"
#include "platform/files/files.h"

namespace {

DataFile* g_first = nullptr;

}  // namespace

DataFile* data_file_find(ControlContext*, const char* name) {
    const std::string_view wanted = name ? name : "";
    if (wanted.empty()) return g_first;
    for (DataFile* f = g_first; f; f = f->next)
        if (platform::equals_nocase(f->name, wanted)) return f;
    return nullptr;
}

DataFile* data_file_open(ControlContext*, const char* path, bool append) {
    if (!path || !*path) return nullptr;
    const std::filesystem::path resolved = platform::resolve_windows_path(path);
    std::FILE* file = std::fopen(resolved.c_str(), append ? "a" : "w");
    if (!file) return nullptr;
    auto* entry = new (std::nothrow) DataFile;
    if (!entry) {
        std::fclose(file);
        return nullptr;
    }
    entry->name = path;
    entry->file = file;
    return entry;
}

void data_files_add(ControlContext*, DataFile* entry) {
    if (!entry) return;
    entry->next = nullptr;
    DataFile** link = &g_first;
    while (*link) link = &(*link)->next;
    *link = entry;
}

void data_file_close(ControlContext*, DataFile* entry) {
    if (!entry || entry->exempt || !entry->file) return;
    // What a measuring program wrote must survive a power cut after the run.
    std::fflush(entry->file);
    ::fsync(::fileno(entry->file));
    std::fclose(entry->file);
    entry->file = nullptr;
}

void data_files_remove(ControlContext*, DataFile* entry) {
    for (DataFile** link = &g_first; *link; link = &(*link)->next) {
        if (*link != entry) continue;
        *link = entry->next;
        delete entry;
        return;
    }
}

void data_files_close_all(ControlContext* ctx) {
    while (DataFile* f = g_first) {
        g_first = f->next;
        data_file_close(ctx, f);
        delete f;  // an exempt entry's file stays open but is no longer listed
    }
}

int data_files_count(ControlContext*) {
    int n = 0;
    for (DataFile* f = g_first; f; f = f->next) ++n;
    return n;
}

void data_file_write(ControlContext* ctx, DataFile* entry, const char* text, int32_t positionSource) {
    if (!entry || !entry->file) return;
    const std::string line = data_output_expand(ctx, text, positionSource) + "\n";
    std::fwrite(line.data(), 1, line.size(), entry->file);  // write errors are not the run's concern
    std::fflush(entry->file);
}

void data_files_install() {
    DataOutputFiles files;
    files.find = [](ControlContext* ctx, const char* name) -> void* { return data_file_find(ctx, name); };
    files.open = [](ControlContext* ctx, const char* name, bool append) -> void* {
        DataFile* entry = data_file_open(ctx, name, append);
        data_files_add(ctx, entry);
        return entry;
    };
    files.write = [](ControlContext* ctx, void* file, const char* text, int32_t source) {
        data_file_write(ctx, static_cast<DataFile*>(file), text, source);
    };
    files.close = [](ControlContext* ctx, void* file) {
        auto* entry = static_cast<DataFile*>(file);
        data_file_close(ctx, entry);
        data_files_remove(ctx, entry);
    };
    handler_set_data_output_files(files);
}

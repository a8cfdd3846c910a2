// The list of open data output files. One list for the one controller
// context; the run thread uses it during a run, the user-interface thread
// at the end of the run.
#include "control/kernel/machine/data_output_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/files.h"
#include "platform/log/logger.h"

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

bool data_file_close(ControlContext*, DataFile* entry) {
    if (!entry || entry->exempt || !entry->file) return true;
    // What a measuring program wrote must survive a power cut after the run.
    bool written = std::fflush(entry->file) == 0;
    written = ::fsync(::fileno(entry->file)) == 0 || errno == EINVAL || errno == EROFS ? written : false;
    written = std::fclose(entry->file) == 0 && written;
    entry->file = nullptr;
    return written;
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
        if (!data_file_close(ctx, f))
            platform::log_printf(platform::LOG_ERROR, "Data output: %s could not be written to the end",
                                 f->name.c_str());
        delete f;  // an exempt entry's file stays open but is no longer listed
    }
}

int data_files_count(ControlContext*) {
    int n = 0;
    for (DataFile* f = g_first; f; f = f->next) ++n;
    return n;
}

// A measuring program's lines are its result: a line that does not reach
// the file is reported, never dropped in silence.
bool data_file_write(ControlContext* ctx, DataFile* entry, const char* text, int32_t positionSource,
                     std::string* error) {
    if (!entry || !entry->file) return false;
    const std::string line = data_output_expand(ctx, text, positionSource) + "\n";
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), entry->file) == line.size() &&
                         std::fflush(entry->file) == 0 && !std::ferror(entry->file);
    if (!written && error) *error = std::strerror(errno ? errno : EIO);
    return written;
}

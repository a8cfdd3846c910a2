// The data-output command: "(file, options) text". The handler reads the
// file name and options; the files themselves are kept by the data-output
// part (DataOutputFiles).
#include <cctype>
#include <string>
#include <string_view>

#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/stop_codes.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/machine/data_output_files.h"

namespace {

DataOutputFiles g_files;

struct Command {
    std::string name;
    bool append = false;
    bool close = false;
    std::string text;
};

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// False when the parentheses are missing.
bool read_command(std::string_view text, Command& c) {
    const auto open = text.find('(');
    const auto close = open == std::string_view::npos ? open : text.find(')', open + 1);
    if (close == std::string_view::npos) return false;
    std::string_view inside = text.substr(open + 1, close - open - 1);
    const auto comma = inside.find(',');
    c.name = trimmed(inside.substr(0, comma));
    if (comma != std::string_view::npos) {
        for (char ch : inside.substr(comma + 1)) {
            const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (up == ',' || up == ' ') continue;  // "file, A" reads as the operator meant it
            if (up == 'A')
                c.append = true;
            else if (up == 'C')
                c.close = true;
            else
                break;
        }
    }
    c.text = std::string(text.substr(close + 1));
    return true;
}

// Every axis position, for a command that names no text.
std::string all_axes(const ControlContext* ctx) {
    std::string text;
    for (int k = 0; k < ctx->axisCount && k < 4; ++k) {
        if (!text.empty()) text += ' ';
        text += '@';
        text += ctx->axes[k].letter;
    }
    return text;
}

void* file_for(ControlContext* ctx, const Command& c) {
    if (c.name.empty()) return g_files.find ? g_files.find(ctx, "") : nullptr;
    if (void* open = g_files.find ? g_files.find(ctx, c.name.c_str()) : nullptr) return open;
    return g_files.open ? g_files.open(ctx, c.name.c_str(), c.append) : nullptr;
}

void execute(ControlContext* ctx, QueueNode* node) {
    const DataOutputData& d = node->block->dataOutput;
    ctl_set_stop_detail(ctx, STOP_NONE, {});  // a stop of this command names only its own file
    Command c;
    if (!read_command(d.text, c)) {
        node->result = STOP_M22_FORMAT;
        return;
    }
    void* file = file_for(ctx, c);
    if (!file) {
        node->result = STOP_M22_OPEN;
        return;
    }
    if (trimmed(c.text).empty() && !c.close) c.text = all_axes(ctx);
    ctl_update_positions(ctx);
    std::string error;
    if (g_files.write && !g_files.write(ctx, file, c.text.c_str(), d.source, error)) {
        // The run stops where its output was lost, with the code of the
        // data-output file's failures (the table has no code of its own for
        // a write) and a detail naming the file. The file stays listed and is
        // closed with the others at the end of the run.
        const std::string name = g_files.name ? g_files.name(file) : c.name;
        ctl_set_stop_detail(ctx, STOP_M22_OPEN, "writing " + name + " failed (" + error + ")");
        node->result = STOP_M22_OPEN;
        return;
    }
    if (c.close && g_files.close) g_files.close(ctx, file);
}

}  // namespace

void handler_set_data_output_files(const DataOutputFiles& files) { g_files = files; }

int32_t handler_data_output(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    QueueNode* node = node_arg(second);
    if (message == HM_QUEUED)
        node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
    else if (message == HM_START && node->block)
        execute(context_arg(first), node);
    return 1;
}

// The data-output part keeps the files; this stage puts them behind its command.
void data_files_install() {
    DataOutputFiles files;
    files.find = [](ControlContext* ctx, const char* name) -> void* { return data_file_find(ctx, name); };
    files.open = [](ControlContext* ctx, const char* name, bool append) -> void* {
        DataFile* entry = data_file_open(ctx, name, append);
        data_files_add(ctx, entry);
        return entry;
    };
    files.write = [](ControlContext* ctx, void* file, const char* text, int32_t source, std::string& error) {
        return data_file_write(ctx, static_cast<DataFile*>(file), text, source, &error);
    };
    files.name = [](void* file) { return static_cast<DataFile*>(file)->name; };
    files.close = [](ControlContext* ctx, void* file) {
        auto* entry = static_cast<DataFile*>(file);
        data_file_close(ctx, entry);
        data_files_remove(ctx, entry);
    };
    handler_set_data_output_files(files);
}

/*
 * Appends text exactly as given, with no line break added, while a window's log is on and its file
 * is named.
 */
#include "sim3d/engine/window_log.h"

#include <fstream>

#include "platform/files/files.h"

namespace ko3d {

void AppendToWindowLog(const SimWindowContext& context, std::string_view text) {
    if (!context.logEnabled || context.logFile.empty()) return;
    std::ofstream log(platform::resolve_windows_path(context.logFile), std::ios::app | std::ios::binary);
    log.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace ko3d

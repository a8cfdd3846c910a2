#include "Turnkit/server/draw_module.h"

#include "Turnkit/drawing/picture_painting.h"
#include "Turnkit/server/module_settings.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/log/logger.h"

namespace turnkit {

namespace {

struct DrawModule {
    platform::DynamicLibrary library;
    TurnkitPaintPictureEntry paint = nullptr;
    TurnkitTargetPaintableEntry paintable = nullptr;
};

// Loaded once and never unloaded: Qt, which it brings into a program
// without windows, is not made to be unloaded while the program runs down.
const DrawModule& draw_module() {
    static const DrawModule& module = *[] {
        auto* loaded = new DrawModule;
        loaded->library = platform::DynamicLibrary::load(kDrawModuleName, module_settings_file().parent_path());
        loaded->paint = loaded->library.find_symbol<TurnkitPaintPictureEntry>("TurnkitPaintPicture");
        loaded->paintable = loaded->library.find_symbol<TurnkitTargetPaintableEntry>("TurnkitTargetPaintable");
        if (!loaded->paint || !loaded->paintable)
            platform::log_message(platform::LOG_ERROR, "Turnkit: no drawing module: " + loaded->library.error());
        return loaded;
    }();
    return module;
}

}  // namespace

bool paint_tool_picture(void* target, PaintTarget kind, int left, int top, const ToolPicture& picture) {
    if (!target) return false;
    const DrawModule& module = draw_module();
    return module.paint && module.paint(target, static_cast<int>(kind), left, top, &picture);
}

bool target_is_paintable(void* target, PaintTarget kind) {
    if (!target) return false;  // an unknown handle loads nothing
    const DrawModule& module = draw_module();
    return module.paintable && module.paintable(target, static_cast<int>(kind));
}

}  // namespace turnkit

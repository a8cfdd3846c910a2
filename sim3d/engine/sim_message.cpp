/*
 * Builds a message box from a level, a format and its arguments: look_of picks the first line and
 * the style, box_owner the window, and the host sink shows the box and gives the answer.
 */
#include "sim3d/engine/sim_message.h"

#include <string>

#include "platform/log/safe_format.h"
#include "sim3d/engine/engine_state.h"

namespace ko3d {
namespace {

struct LevelLook {
    const char* firstLine;
    SimBoxStyle style;
};

LevelLook look_of(int level) {
    switch (level) {
    case 2: return {"Warning:", SimBoxStyle::warning};
    case 3: return {"Internal Error:", SimBoxStyle::stop};
    case 4: return {"Error:", SimBoxStyle::systemModal};
    case 5: return {"Fatal Error:", SimBoxStyle::stop};
    // Level 1 and numbers outside 2 to 5 come here.
    default: return {"Information:", SimBoxStyle::information};
    }
}

WindowId box_owner() {
    const SimWindowContext* recent = engine().mostRecent;
    if (!recent) return 0;
    const WindowId window = recent->mainView.window;
    // The context may still name a window that is gone, so the host is asked first; 0 means no
    // owner.
    return host_sink().window_exists(window) ? window : 0;
}

}  // namespace

int ShowSimMessage(int level, std::string_view format, std::initializer_list<std::string_view> args) {
    const LevelLook look = look_of(level);
    SimMessageBox box;
    box.owner = box_owner();
    box.caption = kSimCaption;
    box.text = std::string(look.firstLine) + "\n" + platform::format_message(format, args);
    box.style = look.style;
    return host_sink().show_message_box(box);
}

}  // namespace ko3d

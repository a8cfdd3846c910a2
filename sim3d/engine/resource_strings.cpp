/*
 * Finds a text by id in a compiled-in table and copies it into one static buffer; an id without a
 * row shows an error box and returns the buffer cleared.
 */
#include "sim3d/engine/resource_strings.h"

#include <cstring>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/sim_message.h"

namespace ko3d {
namespace {

struct ResourceString {
    int id;
    const char* text;
};

constexpr ResourceString kStrings[] = {
    {222, "XYZ P R: "},
};

}  // namespace

const char* LoadResString(int id) {
    static char buffer[kResourceStringSize];
    std::memset(buffer, 0, sizeof buffer);
    for (const ResourceString& s : kStrings) {
        if (s.id != id) continue;
        // Copying at most one character less than the size leaves the last zero from memset to end
        // the text.
        std::strncpy(buffer, s.text, sizeof buffer - 1);
        return buffer;
    }
    SimMessageBox box;
    box.caption = kSimCaption;
    box.text = "Error Load String";
    box.style = SimBoxStyle::error;
    host_sink().show_message_box(box);
    return buffer;
}

}  // namespace ko3d

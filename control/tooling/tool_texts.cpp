#include "control/tooling/tool_texts.h"

#include <mutex>

#include "control/services/common/string_table.h"
#include "control/services/language/ini_file.h"

namespace {

void add_tool_texts() {
    static std::once_flag once;
    std::call_once(once, [] {
        shell::add_res_strings({
            {IDS_REFERENCE_TOOL, "None/Reference"},
            {2118, "Undefined Tool"},
            {2119, "End Zazi\nHeight: %g\nDiameter: %g\nStation: %d\n# Teeth: %d"},
            {2120, "Ball Zazi\nHeight: %g\nDiameter: %g\nStation: %d\n# Teeth: %d"},
            {2121, "Bull Zazi\nHeight: %g\nDiameter: %g\nCorner Radius: %g\nStation: %d\n# Teeth: %d"},
            {2122, "Drill\nHeight: %g\nDiameter: %g\nStation: %d\n# Teeth: %d"},
            {2123, "Tapered End Zazi\nHeight: %g\nDiameter: %g\nOuter Diameter: %g\nStation: %d\n# Teeth: %d"},
            {2269, "Undefined Tool"},
            {2270, "%g%s End Zazi"},
            {2271, "%g%s Ball Zazi"},
            {2272, "%g%s Bull Zazi"},
            {2273, "%g%s Drill"},
            {2274, "%g%s Tapered End Zazi"},
        });
    });
}

}  // namespace

std::string tool_text(unsigned id) {
    add_tool_texts();
    return shell::res_string_raw(id);
}

std::string reference_tool_description() {
    std::string text = tool_text(IDS_REFERENCE_TOOL);
    shell::INIFile language;
    if (language.SetSection("Tools")) language.Translate(text);
    return text;
}

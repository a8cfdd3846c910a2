/*
 * Supplies the tool library's texts from the program's string table, registering the English
 * originals the first time one is asked for. Lookups go through tool_text, which registers before
 * it reads, so no separate start-up call is needed. Only the reference tool's description is also
 * translated here; other table texts come back raw.
 */
#include "control/tooling/tool_texts.h"

#include <mutex>

#include "control/services/common/string_table.h"
#include "control/services/language/ini_file.h"

namespace {

// call_once makes threads that arrive together wait until the table is filled. Within each range
// the id is the base plus the tool type: a drill, type 4, has 2118 + 4 = 2122 and 2269 + 4 = 2273.
void add_tool_texts() {
    static std::once_flag once;
    std::call_once(once, [] {
        shell::add_res_strings({
            {IDS_REFERENCE_TOOL, "None/Reference"},
            {2118, "Undefined Tool"},
            {2119, "End Mill\nHeight: %g\nDiameter: %g\nStation: %d\n# Teeth: %d"},
            {2120, "Ball Nose Mill\nHeight: %g\nDiameter: %g\nStation: %d\n# Teeth: %d"},
            {2121, "Bull Nose Mill\nHeight: %g\nDiameter: %g\nCorner Radius: %g\nStation: %d\n# Teeth: %d"},
            {2122, "Drill\nHeight: %g\nDiameter: %g\nStation: %d\n# Teeth: %d"},
            {2123, "Tapered End Mill\nHeight: %g\nDiameter: %g\nOuter Diameter: %g\nStation: %d\n# Teeth: %d"},
            {2269, "Undefined Tool"},
            {2270, "%g%s End Mill"},
            {2271, "%g%s Ball Nose Mill"},
            {2272, "%g%s Bull Nose Mill"},
            {2273, "%g%s Drill"},
            {2274, "%g%s Tapered End Mill"},
        });
    });
}

}  // namespace

const char* tool_type_name(int type) {
    // The machinist's names of the cutters; the language file may translate them.
    static constexpr const char* kNames[TOOL_TYPE_COUNT] = {"Undefined",      "End Mill", "Ball Nose Mill",
                                                            "Bull Nose Mill", "Drill",    "Tapered End Mill"};
    return type >= 0 && type < TOOL_TYPE_COUNT ? kNames[type] : "";
}

std::string tool_text(unsigned id) {
    add_tool_texts();
    return shell::res_string_raw(id);
}

std::string reference_tool_description() {
    std::string text = tool_text(IDS_REFERENCE_TOOL);
    shell::INIFile language;
    // Without a "Tools" section in the language file the English text is returned unchanged.
    if (language.SetSection("Tools")) language.Translate(text);
    return text;
}

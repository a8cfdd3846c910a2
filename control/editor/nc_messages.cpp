/*
 * Translates operator messages, fills in one argument where needed and shows them through the
 * shell's message boxes.
 */
#include "control/editor/nc_messages.h"

#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"

std::string nc_text_with(const char* format, const std::string& arg) {
    std::string text = format;
    shell::translate_app_string(text);
    const std::size_t at = text.find("%s");
    // The first "%s" is replaced; a translation without one is returned without the argument.
    if (at != std::string::npos) text.replace(at, 2, arg);
    return text;
}

int nc_message(const std::string& text, unsigned type) { return shell::message_box_tr(text, type); }

int nc_message_with(const char* format, const std::string& arg, unsigned type) {
    return shell::show_message(nc_text_with(format, arg), type);
}

/*
 * Builds the text and icon of the box for an ended run: line breaks first, then, for an error
 * whose text matches the outcome, the error icon and a translated place line on top.
 */
#include "control/panels/run_bar/run_end_message.h"

#include <algorithm>
#include <cstdio>

#include "control/kernel/core/control_flags.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/stop_codes.h"
#include "control/services/common/message_box.h"
#include "platform/log/safe_format.h"

namespace {

constexpr const char* kErrorAtLineColumn = "Error at line %d, column %d";
constexpr const char* kErrorAtLine = "Error at line %d";
constexpr const char* kStoppedAtLine = "Stopped at line %d";

std::string place_of(const RunOutcome& outcome) {
    // Translations come from the language file: filled, never run as a format.
    const std::string line = std::to_string(outcome.line + 1);
    if (!stop_code_is_program_error(outcome.stopCode))
        return platform::format_message(kernel_services().translate(kStoppedAtLine), {line});
    // Unlike the line, the column is shown unshifted; at 0 or below only the line is named.
    if (outcome.column > 0)
        return platform::format_message(kernel_services().translate(kErrorAtLineColumn),
                                        {line, std::to_string(outcome.column)});
    return platform::format_message(kernel_services().translate(kErrorAtLine), {line});
}

bool is_error(int stopCode) { return stopCode != STOP_NONE && stopCode != STOP_NORMAL && stopCode != STOP_OPERATOR; }

}  // namespace

RunEndMessage run_end_message(const std::string& text, const RunOutcome& outcome) {
    RunEndMessage message{text, shell::MB_ICONINFORMATION};
    std::replace(message.text.begin(), message.text.end(), '~', '\n');
    // Compares the untouched argument: message.text has lost its "~" by now and would no longer
    // match an outcome text that holds one.
    if (text != outcome.text || !is_error(outcome.stopCode)) return message;
    message.icon = shell::MB_ICONERROR;
    if (outcome.line >= 0) message.text = place_of(outcome) + "\n" + message.text;
    return message;
}

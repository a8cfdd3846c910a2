#include "control/panels/run_bar/run_end_message.h"

#include <algorithm>
#include <cstdio>

#include "control/kernel/control_flags.h"
#include "control/kernel/kernel_services.h"
#include "control/kernel/stop_codes.h"
#include "control/shell/common/message_box.h"

namespace {

constexpr const char* kErrorAtLineColumn = "Error at line %d, column %d";
constexpr const char* kErrorAtLine = "Error at line %d";
constexpr const char* kStoppedAtLine = "Stopped at line %d";

std::string place_of(const RunOutcome& outcome) {
    char buffer[160];
    const int line = outcome.line + 1;
    if (!stop_code_is_program_error(outcome.stopCode))
        std::snprintf(buffer, sizeof buffer, kernel_services().translate(kStoppedAtLine).c_str(), line);
    else if (outcome.column > 0)
        std::snprintf(buffer, sizeof buffer, kernel_services().translate(kErrorAtLineColumn).c_str(), line, outcome.column);
    else
        std::snprintf(buffer, sizeof buffer, kernel_services().translate(kErrorAtLine).c_str(), line);
    return buffer;
}

bool is_error(int stopCode) { return stopCode != STOP_NONE && stopCode != STOP_NORMAL && stopCode != STOP_OPERATOR; }

}  // namespace

RunEndMessage run_end_message(const std::string& text, const RunOutcome& outcome) {
    RunEndMessage message{text, shell::MB_ICONINFORMATION};
    std::replace(message.text.begin(), message.text.end(), '~', '\n');
    if (text != outcome.text || !is_error(outcome.stopCode)) return message;
    message.icon = shell::MB_ICONERROR;
    if (outcome.line >= 0) message.text = place_of(outcome) + "\n" + message.text;
    return message;
}

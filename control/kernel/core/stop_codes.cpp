/*
 * Turns stop codes into the text an operator sees. A fixed table gives the English wording, a
 * kernel service translates it, and the function working on a context adds what only that stop
 * knows: a stored detail or the back-end's own fault text. The detail is a single slot shared by
 * all contexts and guarded by a mutex, and it counts only while both its context and its code
 * match. A separate test tells errors in the program from other stops.
 */
#include "control/kernel/core/stop_codes.h"

#include <mutex>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"

namespace {

// Texts of codes 0..57, as the operator reads them; a "~" is shown as a
// line break. Code 11 gives its own text through the back-end, code 28
// through the interpreter's error record.
const char* const kStopTexts[STOP_CODE_COUNT] = {
    "",                                                         // 0 STOP_NONE
    "Normal Program Stop",                                      // 1 STOP_NORMAL
    "Operator Requested Stop",                                  // 2 STOP_OPERATOR
    "Hardware Emergency Stop hit",                              // 3 STOP_ESTOP
    "Software Limit hit",                                       // 4 STOP_SOFT_LIMIT
    "Hardware Limit hit",                                       // 5 STOP_HARD_LIMIT
    "Positive Limit Hit",                                       // 6 STOP_POS_LIMIT
    "Negative Limit Hit",                                       // 7 STOP_NEG_LIMIT
    "Following Error on one or more axes.",                     // 8 STOP_FOLLOWING_ERROR
    "Drive Overheat Error",                                     // 9 STOP_OVERHEAT
    "Unknown Error!",                                           // 10 STOP_END
    "Unknown Error!",                                           // 11 STOP_BACKEND_FAULT
    "Error chaining to file",                                   // 12 STOP_CHAIN_ERROR
    "Error Parsing for sub-programs",                           // 13 STOP_SUB_PARSE_ERROR
    "Invalid Sub-Program Value",                                // 14 STOP_SUB_INVALID
    "M99P?? must return to MAIN program",                       // 15 STOP_SUB_RETURN_MAIN
    "GOTO Destination Not Found",                               // 16 STOP_GOTO_NOT_FOUND
    "Duplicate Sub-Program Value",                              // 17 STOP_SUB_DUPLICATE
    "Too Many Sub-Programs",                                    // 18 STOP_SUB_TOO_MANY
    "Sub-Program Max Depth Exceeded",                           // 19 STOP_SUB_MAX_DEPTH
    "Sub-Program Not Found",                                    // 20 STOP_SUB_NOT_FOUND
    "Error! Sub-Programs are not enabled!",                     // 21 STOP_SUB_DISABLED
    "Communications Error!",                                    // 22 STOP_COMM_ERROR
    "Error - Shield Open",                                      // 23 STOP_SHIELD_OPEN
    "Unknown Error!",                                           // 24 STOP_RESERVED_24
    "Warning: 4th axis is ignored in verify and 3-axis modes",  // 25 STOP_FOURTH_AXIS_IGNORED
    "LASER has failed (LASER-OK has gone LOW).",                // 26 STOP_LASER_FAILED
    "Unknown Error!",                                           // 27 STOP_RESERVED_27
    "",                                                         // 28 STOP_PARSE_ERROR
    "Error: Probe triggered before motion started. Check your program and make sure the probe is connected and "
    "functioning properly.",                                                             // 29 STOP_PROBE_EARLY
    "M22 Command Format Error",                                                          // 30 STOP_M22_FORMAT
    "Error opening file for M22",                                                        // 31 STOP_M22_OPEN
    "",                                                                                  // 32 STOP_RESERVED_32
    "Tool In Position sensor not activated.",                                            // 33 STOP_TOOL_NOT_IN_POSITION
    "Spindle Sensor indicates it is empty,~but there should be a tool in it.",           // 34 STOP_SPINDLE_EMPTY
    "Spindle Sensor indicates it is not empty,~but it should be.",                       // 35 STOP_SPINDLE_NOT_EMPTY
    "Warning Generated an Emergency Stop\n(Use 'Run Preferences' to treat as warning)",  // 36 STOP_WARNING_AS_ERROR
    "Invalid COM Port specified.",                                                       // 37 STOP_COM_PORT_INVALID
    "Unable to open specified COM Port",                                                 // 38 STOP_COM_PORT_OPEN
    "Chaining filename from COM Port is too long",                                       // 39 STOP_COM_NAME_TOO_LONG
    "Encoder Error Detected! If this problem persists, consult your manual or contact Technical Support.",  // 40
                                                                                                            // STOP_ENCODER_ERROR
    "Machine shutdown has started. Press the Machine's On switch to prevent the machine from shutting down.",  // 41
                                                                                                               // STOP_SHUTDOWN_STARTED
    "Machine has been shutdown. Turn the machine on to operate it.",                            // 42 STOP_SHUTDOWN_DONE
    "Spindle operated in Overload Range for too long.",                                         // 43 STOP_OVERLOAD
    "Servo Amp Failure detected",                                                               // 44 STOP_AMP_FAILURE
    "Error locking the door. The door must be locked to start, or to continue, from a pause.",  // 45 STOP_DOOR_LOCK
    "Error: Probe did not capture a position. Verify that your probe is functioning properly and that your program is "
    "plunging far enough.",                                           // 46 STOP_PROBE_NO_CAPTURE
    "Error: You must shut off the spindle before opening the door.",  // 47 STOP_DOOR_SPINDLE_ON
    "Error: You cannot turn the spindle on when the door is open.",   // 48 STOP_DOOR_OPEN
    "Error: Air Lost while Air Vise clamped. If you are not using the Air Vise, unclamp it before running.",  // 49
                                                                                                              // STOP_AIR_VISE
    "Critical Error: Voltage low on Controller card.",  // 50 STOP_LOW_VOLTAGE
    "Unknown Error reported on one or more axes.",      // 51 STOP_AXIS_UNKNOWN_ERROR
    "Error: Air Pressure was lost while the spindle was on.\nAir Pressure is required to operate the spindle's Air "
    "Curtain.",                                                                                 // 52 STOP_AIR_CURTAIN
    "Error Executing ATC Command. Verify that the ATC is functioning properly and try again.",  // 53 STOP_ATC_ERROR
    "Error: Spindle Temperature is too high. Check cooling hardware.",                          // 54 STOP_SPINDLE_TEMP
    "Spindle Fault Detected.",                                                                  // 55 STOP_SPINDLE_FAULT
    "Invalid Spindle Speed.",                              // 56 STOP_BAD_SPINDLE_SPEED
    "Tool Check Failure.  Tool length changed too much.",  // 57 STOP_TOOL_CHECK
};

}  // namespace

// The code is the index into the table, so the texts must stay in the order of the codes; one
// inserted in the middle would shift all those after it. The pointer returned is to a string
// literal, which lives as long as the program and is not to be freed.
const char* stop_code_english(int code) {
    // Negative codes and codes past the table are replaced before the lookup, so -1 and 58 both
    // give "Unknown Error!".
    if (code < 0 || code >= STOP_CODE_COUNT) code = STOP_END;
    // The table's size is fixed by STOP_CODE_COUNT, not by the texts listed. If the count grows
    // without a new text, the last entry is a null pointer, so both have to change together.
    return kStopTexts[code];
}

// The translation is asked for on each call and not kept, so a text fetched earlier does not
// change when the language does. Codes 0, 28 and 32 hand over an empty text.
std::string stop_code_text(int code) { return kernel_services().translate(stop_code_english(code)); }

namespace {

// What a stop names beyond its code (the file a write failed on); set by
// the run thread, read by whoever shows the stop.
struct StopDetail {
    // Used only for comparison and never dereferenced, so the slot does not keep the context alive
    // or need it to be.
    const ControlContext* ctx = nullptr;
    int code = STOP_NONE;
    // An empty text counts as no detail, so setting one for the same context and code withdraws an
    // earlier detail.
    std::string text;
};
// Guards all of g_detail. Its three fields have to change together, or a reader could pair a new
// code with the old text or copy the string while it is being replaced.
std::mutex g_detailLock;
StopDetail g_detail;

std::string detail_for(const ControlContext* ctx, int code) {
    std::lock_guard guard(g_detailLock);
    // The text is copied out while the lock is held, so the caller's string is not touched by a
    // later detail. If the slot holds a detail for code 12 and the context now stands at code 16,
    // the result is empty, and an outdated file name is not shown with the wrong stop.
    return g_detail.ctx == ctx && g_detail.code == code ? g_detail.text : std::string();
}

}  // namespace

// There is one slot, so a call for any context drops the detail of the previous one. It has to
// come before the stop code is stored: a reader that sees the new code first finds no match and
// shows the text without the detail.
void ctl_set_stop_detail(const ControlContext* ctx, int code, std::string text) {
    std::lock_guard guard(g_detailLock);
    g_detail = {ctx, code, std::move(text)};
}

std::string ctl_stop_text(ControlContext* ctx) {
    // The code is read once, so the detail and the text it is joined to belong to the same stop
    // even if another thread changes the code in between.
    const int code = ctx->stopCode.load();
    // A detail is looked up first, so it takes precedence over the back-end's text for code 11.
    // Code 12 with the detail "part2.nc" gives "Error chaining to file: part2.nc" when no
    // translation applies; the detail itself is not translated.
    if (const std::string detail = detail_for(ctx, code); !detail.empty()) return stop_code_text(code) + ": " + detail;
    // Both pointers are tested because a context may have no back-end table, or one without a
    // fault text function. Such a context gets the table text of code 11.
    if (code == STOP_BACKEND_FAULT && ctx->ops && ctx->ops->ops_fault_text) {
        std::string text;
        // The text counts only when the call returns true; otherwise whatever was put in it is
        // dropped. The detail lock is already released here, so the back-end may set a detail
        // without deadlock.
        if (ctx->ops->ops_fault_text(ctx, text)) return text;
        // The back-end may have replaced the code while asked for its text.
        return stop_code_text(ctx->stopCode.load());
    }
    return stop_code_text(code);
}

bool stop_code_is_program_error(int code) {
    // The range test relies on the numeric order of the codes: 14 to 20 count as program errors,
    // while 13 and 21 on either side do not. Renumbering the codes, or giving a new meaning to one
    // inside the range, changes the answer.
    return code == STOP_PARSE_ERROR || (code >= STOP_SUB_INVALID && code <= STOP_SUB_NOT_FOUND);
}

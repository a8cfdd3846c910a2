#pragma once
// Result codes of the parser, the interpreter and the run pipeline. Each code
// doubles as the number of its message; interp_error_text gives its text
// translated through the language file (see kernel_services.h), which is
// what the run shows when it ends with the error.

#include <cstddef>
#include <cstdint>
#include <string>

#include "control/kernel/core/ptr_list.h"

enum InterpError : int32_t {
    IERR_OK = 0,
    IERR_UNKNOWN = 1,
    IERR_OPEN_FILE = 2,
    IERR_PARSE_BUFFER_EMPTY = 3,
    IERR_INTERPRET_BUFFER_EMPTY = 4,
    IERR_PENDING_BUFFER_EMPTY = 5,
    IERR_BAD_ARC = 6,
    IERR_COMP_BUFFER_EMPTY = 7,
    IERR_NO_MEMORY = 8,
    IERR_CYCLE_NEEDS_R = 9,
    IERR_CYCLE_NEEDS_Z = 10,
    IERR_OFFSET_ADJUST_IN_COMP = 11,
    IERR_INVALID_T = 12,
    IERR_REFERENCE_CHECK = 13,
    IERR_NO_INTERSECTION = 14,
    IERR_NO_INTERSECTION_2 = 15,
    IERR_COMP_ON_ARC = 16,
    IERR_P_REQUIRED = 17,
    IERR_Q_REQUIRED = 18,
    IERR_Q_TOO_SMALL = 19,
    IERR_R_REQUIRED = 20,
    IERR_Z_REQUIRED = 21,
    IERR_NOT_IN_VERIFY_OR_3_AXIS = 22,
    IERR_PART_RADIUS_NEEDS_R = 23,
    IERR_OVERCUT = 24,
    IERR_SOFT_LIMITS = 25,
    IERR_ENCODER_LIMITS = 26,
    // The lathe's own texts of 26 to 28 and its encoder-limit code.
    IERR_LATHE_ARC_RADII = 26,
    IERR_LATHE_ARC_QUADRANT = 27,
    IERR_LATHE_TAPER = 28,
    IERR_LATHE_ENCODER_LIMITS = 29,

    IERR_OUT_OF_MEMORY = 1024,
    IERR_CODE_FILE_OPEN = 1025,
    IERR_CODE_FILE_INVALID = 1026,
    IERR_UNKNOWN_CODE = 1027,
    IERR_UNKNOWN_ADDRESS = 1028,
    IERR_UNKNOWN_GROUP = 1029,
    IERR_MISSING_NUMBERS = 1030,
    IERR_SKIP_IN_COMP = 1031,
    IERR_I_NOT_VALID = 1032,
    IERR_J_NOT_VALID = 1033,
    IERR_K_NOT_VALID = 1034,
    IERR_INVALID_FEED = 1035,
    IERR_ARC_RESOLUTION = 1036,
    IERR_NO_SUBPROGRAM = 1037,
    IERR_DATA_OUTPUT_FORMAT = 1038,
    IERR_SECONDARY_REFERENCE = 1039,
    IERR_NEEDS_H = 1040,
    IERR_CORNER_NEEDS_VECTOR = 1041,
    IERR_COMP_NEEDS_D = 1042,
    IERR_SCALE_TOO_SMALL = 1043,
    IERR_RADIUS_TOO_SMALL = 1044,
    IERR_ARC_SAME_ENDPOINTS = 1045,
    IERR_REFERENCE_NOT_SET = 1046,
    IERR_DIGITIZE_NEEDS_Z = 1047,
    IERR_ARC_IN_COMP = 1048,
    IERR_PLANE_CHANGE_IN_COMP = 1049,
    IERR_CORNER_WITHOUT_COMP = 1050,
    IERR_EXPANSION_DEPTH = 1051,
    IERR_INVALID_MESSAGE = 1052,
    IERR_SET_DATA_NEEDS_L = 1053,
    IERR_SET_DATA_INVALID = 1054,
    IERR_TOOL_CHANGE_NEEDS_T = 1055,
    IERR_PLAY_SOUND_FORMAT = 1056,
    IERR_TOOL_HEIGHTS_NOT_ZERO = 1057,
    IERR_TAPPING_NOT_SUPPORTED = 1058,
    IERR_HOLE_BOTTOM = 1059,
    IERR_MACRO_RANGE = 1060,
    IERR_INVALID_SYNTAX = 1061,

    // Results of the parser's word checks and of action hooks.
    IERR_WARNING_FIRST = 1536,
    IERR_WARNING_LAST = 2046,
    IERR_CHECK_HANDLED = 2048,
    IERR_HOOK_FINISHED = 2049,
};

// The translated text of a code; unknown codes give the text of code 1. The
// text stays valid for the life of the program, on any thread.
const char* interp_error_text(int32_t code);
// The same, copied into a buffer (always terminated).
void interp_error_text(int32_t code, char* buffer, std::size_t size);

// One reported error: the code, the program line (0-based, filled in by the
// engine), the 1-based column of the word, and the code's text.
struct ErrorRecord {
    int32_t code = 0;
    int32_t line = 0;
    int32_t column = 0;
    std::string text;
};

// A record with the code's text; null when memory runs out.
ErrorRecord* error_record_new(int32_t code, int32_t column);
// Appends a new record to a list of ErrorRecord pointers; false when memory runs out.
bool error_list_append(PtrList* errors, int32_t code, int32_t column);
// Deletes every record of the list and empties it.
void error_list_clear(PtrList* errors);

/*
 * Turns numeric error codes into translated text and collects them as records in a pointer list. A
 * code is first mapped to an English text, with the lathe dialect asked before the common tables,
 * then translated by the kernel services and stored in a program-wide set that hands out a stable
 * pointer. Error records are built with that pointer. A record appended successfully belongs to
 * its list until error_list_clear removes and deletes it.
 */
#include "control/kernel/core/interp_errors.h"

#include "control/kernel/core/kernel_services.h"

#include <cstring>
#include <mutex>
#include <new>
#include <set>

namespace {

// Texts of the codes 1 to 26 (shared with the engine and the look-ahead).
constexpr const char* kLowTexts[] = {
    "Unknown Error!",                                                                  // 1
    "Unable to open file",                                                             // 2
    "PARSE Buffer empty",                                                              // 3
    "INTERPRET Buffer empty",                                                          // 4
    "PENDING Buffer empty",                                                            // 5
    "Bad Arc!  Unable to continue.",                                                   // 6
    "Cutter Comp Buffer empty",                                                        // 7
    "Out of Memory Error",                                                             // 8
    "Specified cycle requires R Code",                                                 // 9
    "Specified cycle requires Z Code",                                                 // 10
    "Can't Mix G45-48 with Cutter Comp (G39-42)",                                      // 11
    "Invalid 'T' Code",                                                                // 12
    "Reference Point Check Failed",                                                    // 13
    "No Intersection found where one was required",                                    // 14
    "No Intersection found where one was required",                                    // 15
    "Can't start Cutter Comp. or change offsets on arc",                               // 16
    "'P' CODE Required.",                                                              // 17
    "'Q' CODE Required.",                                                              // 18
    "'Q' Value is too small.",                                                         // 19
    "'R' CODE Required.",                                                              // 20
    "'Z' CODE Required.",                                                              // 21
    "Code Not Valid in Verify or 3-Axis",                                              // 22
    "'R' CODE Required for Part Radius",                                               // 23
    "ERROR! Motion will cause overcutting.",                                           // 24
    "Motion Exceeds Soft Limits! Correct program, or change or disable Soft Limits.",  // 25
    "Motion Exceeds Encoder Limits! Re-Home axes and try again.",                      // 26
};

// Texts of the codes from 1024 (parser, code tables and interpreter).
constexpr const char* kHighTexts[] = {
    "Out of Memory Error",                                                                           // 1024
    "Can't Open Code Translation File",                                                              // 1025
    "Invalid Code Translation File",                                                                 // 1026
    "Unknown Code",                                                                                  // 1027
    "Unknown Address",                                                                               // 1028
    "Unknown Group",                                                                                 // 1029
    "Missing Numbers",                                                                               // 1030
    "SKIP Function not valid in Cutter Comp",                                                        // 1031
    "I Not Valid Here",                                                                              // 1032
    "J Not Valid Here",                                                                              // 1033
    "K Not Valid Here",                                                                              // 1034
    "Invalid Feed Specified",                                                                        // 1035
    "Arc Resolution is too small",                                                                   // 1036
    "No Subprogram Specified for GOSUB",                                                             // 1037
    "M22 Command Format Error",                                                                      // 1038
    "Secondary Ref Pt Return requires P2 P3 or P4.",                                                 // 1039
    "Tool Offset Command requires H-Code",                                                           // 1040
    "Corner Offset requires Direction Vector",                                                       // 1041
    "Cutter Comp. requires Offset Number (D-Code)",                                                  // 1042
    "Scale Factor(s) too small",                                                                     // 1043
    "Specified RADIUS is TOO SMALL",                                                                 // 1044
    "Endpoints of ARC must be different",                                                            // 1045
    "Reference Point Has Not Been Set!",                                                             // 1046
    "Digitize Motion Requires Z Code",                                                               // 1047
    "Arc Not Valid with G41/42",                                                                     // 1048
    "Can't change plane during Cutter Comp.",                                                        // 1049
    "G39 invalid if not in Cutter Comp.",                                                            // 1050
    "Macro Expansion Depth Exceeded.",                                                               // 1051
    "Invalid Message.  Enclose message in ()'s",                                                     // 1052
    "G10 requires an L code.",                                                                       // 1053
    "Unknown or incomplete Set Data command",                                                        // 1054
    "M6 Requires 'T' code.",                                                                         // 1055
    "Bad Play Sound command format",                                                                 // 1056
    "Error: You must set the height of all tools in your library to zero before using G43 or G44.",  // 1057
    "Error: Tapping Cycle Not Supported",                                                            // 1058
    "Error: Bottom of the hole not below the top of the hole.",                                      // 1059
    "Macro Variable Number Out Of Range",                                                            // 1060
    "Invalid Syntax",                                                                                // 1061
};

// Both counts follow the tables, so a text added at the end extends the accepted range by itself.
// One inserted in the middle would shift the text of each later code.
constexpr int kLowCount = sizeof(kLowTexts) / sizeof(kLowTexts[0]);
constexpr int kHighCount = sizeof(kHighTexts) / sizeof(kHighTexts[0]);

// The lathe's arc-roughing and taper texts take 26 to 28; its encoder-limit
// text moves to 29.
const char* lathe_text(int32_t code) {
    // Codes 27 to 29 lie past the end of the common low table, so outside the lathe dialect they
    // give "Unknown Error!". Code 26 exists in both, and here the lathe meaning wins.
    switch (code) {
    case 26: return "G72/73 Arc radii differ by too much.";
    case 27: return "G72/73 Arc must be contained in a single quadrant.";
    case 28: return "Taper amount is larger than the total depth.";
    // Reuses the common entry so that the wording stays the same in both dialects; the minus one
    // turns a code, which starts at 1, into an index.
    case 29: return kLowTexts[IERR_ENCODER_LIMITS - 1];
    default: return nullptr;
    }
}

// Returns a usable text for any code, so callers need no null check. The dialect is read at each
// call, so the same code can give another text after the dialect changes.
const char* english_text(int32_t code) {
    if (kernel_services().latheDialect)
        if (const char* text = lathe_text(code)) return text;
    // Codes start at 1 and indexes at 0: code 7 reads entry 6, "Cutter Comp Buffer empty". The
    // lower bound keeps 0 and negative codes from indexing before the table.
    if (code >= 1 && code <= kLowCount) return kLowTexts[code - 1];
    // The second table starts at 1024, so code 1030 reads entry 6, "Missing Numbers". With 38
    // texts the last valid code is 1061.
    if (code >= 1024 && code < 1024 + kHighCount) return kHighTexts[code - 1024];
    // Whatever falls outside both ranges, such as 0, 500 or 2049, shares the text of code 1.
    return kLowTexts[0];
}

// The returned text must not change under a caller that still reads it
// while another thread asks for the next one, so every translation is kept
// once for the life of the program. There are few: one per code and
// language, and one more for a text the language file marks as missing.
const char* kept_text(std::string text) {
    static std::mutex mutex;
    // A set keeps each string in a node of its own, so later insertions do not move it and
    // pointers already handed out stay valid. A vector could relocate its strings as it grows and
    // leave those pointers dangling. For the same reason, entries must not be erased while the
    // program runs.
    static std::set<std::string> texts;
    // Held through both the insertion and the c_str call, since several threads may ask for texts
    // at once.
    std::lock_guard guard(mutex);
    // When the text is already present, insert adds nothing and returns the existing entry, so
    // equal texts share one pointer and repeated errors do not make the set grow.
    return texts.insert(std::move(text)).first->c_str();
}

}  // namespace

// The result belongs to the set in kept_text, so a caller must not free it and may keep it while
// the program runs. Translation happens on each call, so a change of language shows in the next
// text asked for, while pointers obtained earlier keep their old wording.
const char* interp_error_text(int32_t code) { return kept_text(kernel_services().translate(english_text(code))); }

void interp_error_text(int32_t code, char* buffer, std::size_t size) {
    // Without this check a size of 0 would wrap around in size - 1 and give strncpy a huge limit.
    if (!buffer || size == 0) return;
    std::strncpy(buffer, interp_error_text(code), size - 1);
    // strncpy writes no terminator when the text fills its limit, so the last byte is set by hand.
    // A buffer of 8 bytes receives "Unknown" from "Unknown Error!".
    buffer[size - 1] = '\0';
}

// The caller owns the record and releases it with delete, unless a list takes it over.
ErrorRecord* error_record_new(int32_t code, int32_t column) {
    // The nothrow form makes a failed allocation of the record come back as null, which
    // error_list_append tests for.
    return new (std::nothrow) ErrorRecord{code, 0, column, interp_error_text(code)};
}

// True means that the list now holds the record. False means that nothing was added, either
// because the record could not be allocated or because the list refused it.
bool error_list_append(PtrList* errors, int32_t code, int32_t column) {
    ErrorRecord* record = error_record_new(code, column);
    if (!record) return false;
    if (list_append(errors, record)) return true;
    // The list did not take the record, so it is still owned here and would leak without this
    // delete.
    delete record;
    return false;
}

// Takes each record off the front before deleting it, so the list does not keep a pointer to a
// freed record. The list holds untyped pointers and the cast restores the type that delete needs,
// so use this only on lists filled with ErrorRecord objects. A null or empty list is left alone,
// and the list object itself is not freed.
void error_list_clear(PtrList* errors) {
    while (errors && errors->first) delete static_cast<ErrorRecord*>(list_remove_first(errors));
}

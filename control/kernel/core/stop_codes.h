#pragma once
// The English texts of the stop codes, before translation.

#include <cstdint>
#include <string>

struct ControlContext;

// The text of a stop code; codes above 57 give the text of code 10,
// "Unknown Error!". Code 11 (a back-end fault) and code 28 (an interpreter
// error) carry their own texts elsewhere; here they give their table texts.
const char* stop_code_english(int code);

// The translated text of a stop code (through the language file once it is
// installed, see kernel_services.h).
std::string stop_code_text(int code);

// The text shown for the context's current stop code: for a back-end fault
// the back-end's text when it has one; for a code given a detail, the
// code's text, ": " and the detail.
std::string ctl_stop_text(ControlContext* ctx);

// What a stop with `code` names beyond its text (the file a write failed
// on). Set just before the code; kept until the next detail replaces it.
void ctl_set_stop_detail(const ControlContext* ctx, int code, std::string text);

// Whether the code stops a run for a fault of the program itself (a word
// the interpreter refuses, a sub-program or label that cannot be used), so
// that the stop has a line and column in the program.
bool stop_code_is_program_error(int code);

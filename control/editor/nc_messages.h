#pragma once
// Operator messages of the program documents: translated first, then
// filled with a path, so a translation cannot change what is shown.

#include <string>

// The translated format with `arg` in place of its "%s".
std::string nc_text_with(const char* format, const std::string& arg);
int nc_message(const std::string& text, unsigned type);
int nc_message_with(const char* format, const std::string& arg, unsigned type);

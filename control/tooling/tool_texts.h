#pragma once
// Texts of the tool library in the program's string table.

#include <string>

enum ToolTextId : unsigned {
    IDS_REFERENCE_TOOL = 2117,              // "None/Reference"
    IDS_TOOL_DESCRIPTION_UNDEFINED = 2118,  // 2118..2123 by tool type
    IDS_TOOL_SHORT_UNDEFINED = 2269,        // 2269..2274 by tool type
};

// Tool types 0..5 (Undefined to Tapered End Mill).
constexpr int TOOL_TYPE_COUNT = 6;
// The English name of a tool type ("End Mill", "Ball Nose Mill", ...), the
// key the language file translates; empty for an unknown type.
const char* tool_type_name(int type);

// The string-table text as it is: the descriptions are formats, and only our
// own texts may decide what they read.
std::string tool_text(unsigned id);
// The reference tool's description, translated through the language file's
// section "Tools".
std::string reference_tool_description();

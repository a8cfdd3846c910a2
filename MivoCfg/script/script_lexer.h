#pragma once
// Script text into tokens. Statements end at a line end or ":"; a line
// ending in " _" goes on in the next one; "'" and a leading "Rem" start a
// remark; "" inside a string stands for one double quote.

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"

namespace mivocfg::script {

struct Token {
    enum class Kind { Name, Number, String, Symbol, EndOfStatement, EndOfText };
    Kind kind;
    std::string text;               // Name and Symbol as written; String without quotes;
                                    // EndOfStatement: ":" or "\n"
    platform::com::Variant number;  // Number
    long line = 0;
};

// Throws ScriptFailure (a syntax error at its line) for a character or
// number the subset does not have.
std::vector<Token> tokenize(std::string_view text);

}  // namespace mivocfg::script

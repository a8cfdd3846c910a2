#pragma once
// Tokens into statements. Anything outside the subset is a syntax error at
// its line; so is nesting deeper than the interpreter will follow (blocks,
// parentheses, operator chains), so that running a parsed script can never
// exhaust the stack.

#include <string_view>

#include "MivoCfg/script/script_ast.h"

namespace mivocfg::script {

// How deep blocks and expressions may nest.
inline constexpr int kMaxNesting = 200;

// Throws ScriptFailure on a syntax error.
Block parse_script(std::string_view text);

// True for the words a variable cannot be named.
bool is_reserved_word(std::string_view word);

}  // namespace mivocfg::script

#pragma once
// How a script fails: a description (as the script's user sees it after
// "Error '") and the line it happened on, counted from 0 in the text run.

#include <stdexcept>
#include <string>

namespace mivocfg::script {

struct ScriptError {
    std::string description;
    long line = 0;
};

// Thrown inside the interpreter and caught where a text is run.
class ScriptFailure : public std::runtime_error {
public:
    ScriptFailure(std::string description, long line)
        : std::runtime_error(description), error_{std::move(description), line} {}
    const ScriptError& error() const { return error_; }

private:
    ScriptError error_;
};

inline constexpr const char* kSyntaxError = "Syntax error";

}  // namespace mivocfg::script

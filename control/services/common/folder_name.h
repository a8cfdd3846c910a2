#pragma once
// Names typed by the operator or given on the command line that become a
// folder name (a model, a configuration's serial text): such a name must
// name one folder inside its parent and nothing else.

#include <string>

namespace shell {

// Empty when `name` is a safe folder name; else the message that says why
// not. Refused: empty names, "/", "\", "..", and control characters.
std::string folder_name_problem(const std::string& name);

}  // namespace shell

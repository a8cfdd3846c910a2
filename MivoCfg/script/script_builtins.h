#pragma once
// The functions every script can call: CInt, CLng, CDbl, CStr, CBool, Len,
// Left, Mid, Right, UCase, LCase, Trim, InStr, IsEmpty and MsgBox (which
// hands its text to the message sink and answers 1, as OK).

#include <functional>
#include <span>
#include <string_view>

#include "MivoCfg/script/script_values.h"

namespace mivocfg::script {

using MessageSink = std::function<void(std::string_view text)>;

bool is_builtin(std::string_view name);

// Throws ScriptFailure (no line yet) for wrong arguments.
Variant call_builtin(std::string_view name, std::span<const Variant> args, const MessageSink& sink);

}  // namespace mivocfg::script

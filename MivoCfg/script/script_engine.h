#pragma once
// Our interpreter of the VBScript subset that option scripts are written in.
// It reaches nothing but the objects handed to it as named items (through
// their dispatch interfaces, by name) and its built-in functions: no object
// creation, no Execute, no files, no shell.
//
// The subset:
// - statements: Dim a, b; x = expr; Set x = object; obj.Prop[(args)] = expr;
//   calls with or without parentheses (obj.Member a, b / obj.Member(a, b) /
//   Call obj.Member(a, b)); If ... Then ... [Else ...] on one line and the
//   block If / ElseIf / Else / End If; For v = a To b [Step s] ... Next [v];
//   Do [While|Until c] ... Loop [While|Until c]; Select Case x / Case a, b /
//   Case Else / End Select; Exit For, Exit Do;
// - ":" between statements, " _" at a line end continues it, "'" and Rem
//   start remarks; "" inside a string is one double quote;
// - values: numbers (&H hexadecimal: up to four digits a 16-bit pattern),
//   strings, True (-1), False, Empty, Nothing; names not declared are Empty;
// - operators, weakest first: Or, And, Not, comparisons (= <> < > <= >=), &,
//   + -, Mod, \, * /, unary - and +. Not/And/Or work bit by bit on numbers,
//   logically on booleans; both operands are always evaluated;
// - members are called by name, as method or property get; a bare variable
//   passed as an argument is passed by reference, so out arguments come back;
// - functions: CInt CLng CDbl CStr CBool Len Left Mid Right UCase LCase Trim
//   InStr IsEmpty MsgBox (to the message sink).
// Anything else is a syntax error at its line. Lines count from 0.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MivoCfg/script/script_builtins.h"
#include "MivoCfg/script/script_error.h"
#include "platform/com/dispatch.h"

namespace mivocfg::script {

class ScriptEngine {
public:
    // A run that executes more statements (loop passes count) than `budget`
    // ends with a run-time error.
    explicit ScriptEngine(std::uint64_t statement_budget, MessageSink sink = {});

    // `object` becomes reachable as `name` (matched without regard to case).
    void add_named_item(std::string name, std::shared_ptr<platform::com::IDispatch> object);

    // Parses `text` and runs it; variables outlive the run, so a later text
    // sees them. Nothing when it ran to its end.
    std::optional<ScriptError> run(std::string_view text);

    // A variable's value (Empty when there is none).
    Variant variable(std::string_view name) const;

private:
    friend class Interpreter;

    std::shared_ptr<platform::com::IDispatch> named_item(std::string_view name) const;
    Variant& slot(std::string_view name);

    std::uint64_t statement_budget_;
    std::uint64_t statements_run_ = 0;
    MessageSink sink_;
    std::vector<std::pair<std::string, std::shared_ptr<platform::com::IDispatch>>> named_items_;
    std::map<std::string, Variant> variables_;  // by lower-case name
};

}  // namespace mivocfg::script

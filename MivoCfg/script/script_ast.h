#pragma once
// The parsed form of a script: expressions and statements, each with the
// line it starts on.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/variant.h"

namespace mivocfg::script {

enum class Op {
    Negate,
    Plus,
    Not,
    Group,  // unary ("Group" is a parenthesised expression)
    Add,
    Subtract,
    Multiply,
    Divide,
    IntDivide,
    Mod,
    Concat,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    And,
    Or,
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
using ExprList = std::vector<ExprPtr>;

struct Expr {
    enum class Kind {
        Literal,  // value
        Name,     // name, optional args: a variable, a named item, a built-in function
        Member,   // object.name, optional args
        Unary,    // op, left
        Binary,   // op, left, right
    };
    Kind kind = Kind::Literal;
    long line = 0;
    int height = 1;  // of the tree below and including this node
    platform::com::Variant value;
    std::string name;
    std::optional<ExprList> args;  // present when written with parentheses
    Op op = Op::Add;
    ExprPtr left;  // Member: the object; Unary and Binary: the operands
    ExprPtr right;
};

struct Stmt;
using Block = std::vector<std::unique_ptr<Stmt>>;

struct Branch {
    ExprPtr condition;  // If and ElseIf
    ExprList values;    // Case
    Block body;
};

struct Stmt {
    enum class Kind { Dim, Assign, Set, Call, If, For, Do, Select, ExitFor, ExitDo };
    Kind kind = Kind::Call;
    long line = 0;
    std::vector<std::string> names;  // Dim
    ExprPtr target;                  // Assign, Set, Call (a Name or Member); Select: the tested value
    ExprList call_args;              // Call written without parentheses
    ExprPtr value;                   // Assign, Set; For: the start
    ExprPtr limit;                   // For: To
    ExprPtr step;                    // For: Step (may be null)
    std::string variable;            // For
    std::vector<Branch> branches;    // If/ElseIf, Case
    std::optional<Block> otherwise;  // Else, Case Else
    Block body;                      // For, Do
    ExprPtr condition;               // Do: While/Until (may be null)
    bool until = false;              // Do: Until rather than While
    bool test_at_end = false;        // Do: the test follows Loop
};

}  // namespace mivocfg::script

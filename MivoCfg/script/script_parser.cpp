/*
 * Builds the statement tree from the tokens by recursive descent. statement() picks a method by
 * the first word; block statements call statements() with a Stop that knows their closing words,
 * then check and consume the closing word themselves. Expressions go down one method per
 * precedence level to postfix() and primary(). The methods share the position at_, which moves
 * forward except where plain_statement() steps back to reread a parenthesis. The first error
 * throws a ScriptFailure that ends the whole parse, so nothing tries to recover and go on.
 */
#include "MivoCfg/script/script_parser.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>

#include "MivoCfg/script/script_error.h"
#include "MivoCfg/script/script_lexer.h"
#include "platform/files/files.h"

namespace mivocfg::script {
namespace {

using platform::equals_nocase;
using platform::com::IUnknown;
using platform::com::Variant;

// The subset's own words, and the language's words outside the subset (so
// that their statements fail where they stand).
constexpr std::string_view kReserved[] = {
    "and",   "call", "case",   "class", "const",   "dim",    "do",    "each",     "else",   "elseif",
    "empty", "end",  "eqv",    "erase", "exit",    "false",  "for",   "function", "if",     "imp",
    "in",    "is",   "let",    "like",  "loop",    "mod",    "new",   "next",     "not",    "nothing",
    "null",  "on",   "option", "or",    "private", "public", "redim", "rem",      "select", "set",
    "step",  "sub",  "then",   "to",    "true",    "until",  "wend",  "while",    "with",   "xor",
};

using Stop = std::function<bool(const Token&)>;

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    Block program() {
        // This Stop accepts nothing: a stray Next, Loop or End at the top level reaches
        // statement() and fails there as a reserved word.
        Block block = statements([](const Token&) { return false; });
        if (peek().kind != Token::Kind::EndOfText) fail();
        return block;
    }

private:
    // Counts one level of nesting for as long as it lives.
    class Nesting {
    public:
        explicit Nesting(Parser& parser) : parser_(parser) {
            // Blocks, If statements, expressions, Not and signs share this one counter, so the
            // limit bounds the parser's own recursion whatever mix the script nests.
            if (++parser_.depth_ > kMaxNesting) throw ScriptFailure("Nesting too deep", parser_.peek().line);
        }
        ~Nesting() { --parser_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& parser_;
    };

    // Stays on the last token when asked beyond it. That is the EndOfText which tokenize()
    // appends, so the vector is not empty.
    const Token& peek(std::size_t ahead = 0) const { return tokens_[std::min(at_ + ahead, tokens_.size() - 1)]; }
    const Token& next() {
        const Token& token = peek();
        if (at_ < tokens_.size() - 1) ++at_;
        return token;
    }
    [[noreturn]] void fail(const char* description = kSyntaxError) const {
        throw ScriptFailure(description, peek().line);
    }

    static bool is_word(const Token& token, std::string_view word) {
        // Only Name tokens count as words, so the string "then" is not taken for a keyword.
        return token.kind == Token::Kind::Name && equals_nocase(token.text, word);
    }
    static bool is_symbol(const Token& token, std::string_view symbol) {
        return token.kind == Token::Kind::Symbol && token.text == symbol;
    }
    static bool is_end(const Token& token) {
        return token.kind == Token::Kind::EndOfStatement || token.kind == Token::Kind::EndOfText;
    }
    static bool is_line_end(const Token& token) {
        return token.kind == Token::Kind::EndOfText ||
               (token.kind == Token::Kind::EndOfStatement && token.text == "\n");
    }
    bool accept_word(std::string_view word) {
        if (!is_word(peek(), word)) return false;
        next();
        return true;
    }
    bool accept_symbol(std::string_view symbol) {
        if (!is_symbol(peek(), symbol)) return false;
        next();
        return true;
    }
    void expect_word(std::string_view word, const char* description) {
        if (!accept_word(word)) fail(description);
    }
    void expect_symbol(std::string_view symbol) {
        if (!accept_symbol(symbol)) fail();
    }
    void expect_end() {
        if (!is_end(peek())) fail("Expected end of statement");
    }
    std::string variable_name() {
        const Token& token = peek();
        // Built-in function names are not reserved and pass here; the interpreter refuses them
        // when the statement runs.
        if (token.kind != Token::Kind::Name || is_reserved_word(token.text)) fail("Expected identifier");
        return next().text;
    }

    // Statements up to a word `stop` accepts at the start of a statement.
    Block statements(const Stop& stop) {
        Nesting nesting(*this);
        Block block;
        for (;;) {
            while (peek().kind == Token::Kind::EndOfStatement) next();
            // Returns with the stop word unread, so the caller can tell which one it was. At the
            // end of the text it returns too, and the caller's expect_word() reports the missing
            // word.
            if (peek().kind == Token::Kind::EndOfText || stop(peek())) return block;
            block.push_back(statement());
            expect_end();
        }
    }

    std::unique_ptr<Stmt> make(Stmt::Kind kind) {
        auto stmt = std::make_unique<Stmt>();
        stmt->kind = kind;
        // Taken from the current token, so make() has to be called before the statement's first
        // word is consumed.
        stmt->line = peek().line;
        return stmt;
    }

    std::unique_ptr<Stmt> statement() {
        const Token& first = peek();
        if (is_word(first, "dim")) return dim_statement();
        if (is_word(first, "set")) return set_statement();
        if (is_word(first, "call")) return call_statement();
        if (is_word(first, "if")) return if_statement();
        if (is_word(first, "for")) return for_statement();
        if (is_word(first, "do")) return do_statement();
        if (is_word(first, "select")) return select_statement();
        if (is_word(first, "exit")) return exit_statement();
        // Closing words such as Loop or Next, and reserved words the subset lacks, end up here as
        // syntax errors.
        if (first.kind != Token::Kind::Name || is_reserved_word(first.text)) fail();
        return plain_statement();
    }

    std::unique_ptr<Stmt> dim_statement() {
        auto stmt = make(Stmt::Kind::Dim);
        next();
        do {
            stmt->names.push_back(variable_name());
        } while (accept_symbol(","));
        return stmt;
    }

    std::unique_ptr<Stmt> set_statement() {
        auto stmt = make(Stmt::Kind::Set);
        next();
        stmt->target = assignable();
        expect_symbol("=");
        stmt->value = expression();
        return stmt;
    }

    std::unique_ptr<Stmt> call_statement() {
        auto stmt = make(Stmt::Kind::Call);
        next();
        stmt->target = postfix();
        return stmt;
    }

    // A name, or an object's member, that can take a value.
    ExprPtr assignable() {
        ExprPtr target = postfix();
        // f(1) = x is refused, as a variable takes no index; obj.Prop(1) = x passes because its
        // target is a Member.
        if (target->kind == Expr::Kind::Name && target->args) fail();
        return target;
    }

    // An assignment, or a call with or without parentheses.
    std::unique_ptr<Stmt> plain_statement() {
        auto stmt = make(Stmt::Kind::Call);
        ExprPtr target = postfix();
        // postfix() stops before operators, so the first = is the assignment and later ones
        // compare: x = y = 2 stores the result of y = 2 in x.
        if (accept_symbol("=")) {
            if (target->kind == Expr::Kind::Name && target->args) fail();
            stmt->kind = Stmt::Kind::Assign;
            stmt->target = std::move(target);
            stmt->value = expression();
            return stmt;
        }
        // Else ends the call within a one-line If, as in If a Then obj.Member Else obj.Other.
        if (!is_end(peek()) && !is_word(peek(), "else")) {
            // "obj.Member (a) + 1, b": the parentheses began the first argument.
            if (target->args) {
                // Moves back to that parenthesis, so (a) + 1 is parsed afresh as one expression.
                // In obj.Item(1).Member x the parenthesis belongs to Item, so target->args is not
                // set and nothing is reread.
                at_ = last_open_paren_;
                target->args.reset();
            }
            do {
                stmt->call_args.push_back(expression());
            } while (accept_symbol(","));
        }
        stmt->target = std::move(target);
        return stmt;
    }

    // Searches the whole stack, not just the innermost loop, so Exit For inside a Do inside a For
    // is accepted.
    bool loop_open(Stmt::Kind kind) const { return std::find(loops_.begin(), loops_.end(), kind) != loops_.end(); }

    std::unique_ptr<Stmt> exit_statement() {
        auto stmt = make(Stmt::Kind::ExitFor);
        next();
        Stmt::Kind kind;
        if (accept_word("for")) {
            kind = Stmt::Kind::ExitFor;
            if (!loop_open(Stmt::Kind::For)) fail("Invalid 'exit' statement");
        } else if (accept_word("do")) {
            kind = Stmt::Kind::ExitDo;
            if (!loop_open(Stmt::Kind::Do)) fail("Invalid 'exit' statement");
        } else {
            fail("Invalid 'exit' statement");
        }
        stmt->kind = kind;
        return stmt;
    }

    std::unique_ptr<Stmt> if_statement() {
        auto stmt = make(Stmt::Kind::If);
        // Needed besides the count in statements(): one-line Ifs nest through statement() without
        // passing there, as in If a Then If b Then x = 1.
        Nesting nesting(*this);
        next();
        Branch branch;
        branch.condition = expression();
        expect_word("then", "Expected 'Then'");
        // What follows Then decides the form: a statement end, even a ":", opens the block form,
        // and anything else starts a one-line If.
        if (!is_end(peek())) return one_line_if(std::move(stmt), std::move(branch));

        const Stop stop_if = [](const Token& t) {
            return is_word(t, "elseif") || is_word(t, "else") || is_word(t, "end");
        };
        branch.body = statements(stop_if);
        stmt->branches.push_back(std::move(branch));
        while (accept_word("elseif")) {
            Branch more;
            more.condition = expression();
            expect_word("then", "Expected 'Then'");
            expect_end();
            more.body = statements(stop_if);
            stmt->branches.push_back(std::move(more));
        }
        if (accept_word("else")) {
            expect_end();
            // Stops at End alone, so an ElseIf or a second Else after Else is a syntax error.
            stmt->otherwise = statements([](const Token& t) { return is_word(t, "end"); });
        }
        expect_word("end", "Expected 'End If'");
        expect_word("if", "Expected 'If'");
        return stmt;
    }

    // Statements after Then (and after Else) up to the line end, ":" between them.
    Block one_line_statements() {
        Block block;
        for (;;) {
            // At least one statement is required, so If a Then Else x = 1 fails here.
            block.push_back(statement());
            // An Else goes to the innermost If: in If a Then If b Then x = 1 Else x = 2 the inner
            // one takes it before the outer one looks.
            if (is_word(peek(), "else") || is_line_end(peek())) return block;
            expect_end();
            next();  // the ":"
            if (is_word(peek(), "else") || is_line_end(peek())) return block;
        }
    }

    std::unique_ptr<Stmt> one_line_if(std::unique_ptr<Stmt> stmt, Branch branch) {
        branch.body = one_line_statements();
        stmt->branches.push_back(std::move(branch));
        if (accept_word("else")) stmt->otherwise = one_line_statements();
        if (!is_line_end(peek())) fail("Expected end of statement");
        return stmt;
    }

    std::unique_ptr<Stmt> for_statement() {
        auto stmt = make(Stmt::Kind::For);
        next();
        stmt->variable = variable_name();
        expect_symbol("=");
        stmt->value = expression();
        expect_word("to", "Expected 'To'");
        stmt->limit = expression();
        if (accept_word("step")) stmt->step = expression();
        expect_end();
        // Pushed for the body only, so that exit_statement() knows which loops are open around it.
        loops_.push_back(Stmt::Kind::For);
        stmt->body = statements([](const Token& t) { return is_word(t, "next"); });
        loops_.pop_back();
        expect_word("next", "Expected 'Next'");
        // The name is optional and merely read over; it is not compared with the loop's variable.
        if (peek().kind == Token::Kind::Name && !is_reserved_word(peek().text)) next();
        return stmt;
    }

    void loop_condition(Stmt& stmt) {
        if (is_word(peek(), "while") || is_word(peek(), "until")) {
            stmt.until = is_word(next(), "until");
            stmt.condition = expression();
        }
    }

    std::unique_ptr<Stmt> do_statement() {
        auto stmt = make(Stmt::Kind::Do);
        next();
        loop_condition(*stmt);
        expect_end();
        loops_.push_back(Stmt::Kind::Do);
        stmt->body = statements([](const Token& t) { return is_word(t, "loop"); });
        loops_.pop_back();
        expect_word("loop", "Expected 'Loop'");
        // A condition is looked for after Loop only if Do had none. With both, the second stays
        // unread and the check for the statement's end fails.
        if (!stmt->condition) {
            loop_condition(*stmt);
            stmt->test_at_end = stmt->condition != nullptr;
        }
        return stmt;
    }

    std::unique_ptr<Stmt> select_statement() {
        auto stmt = make(Stmt::Kind::Select);
        next();
        expect_word("case", "Expected 'Case'");
        stmt->target = expression();
        expect_end();
        const Stop stop_case = [](const Token& t) { return is_word(t, "case") || is_word(t, "end"); };
        while (peek().kind == Token::Kind::EndOfStatement) next();
        while (accept_word("case")) {
            if (accept_word("else")) {
                stmt->otherwise = statements(stop_case);
                // Case Else has to come last: a further Case stops its block and then fails the
                // test for End.
                break;
            }
            Branch branch;
            do {
                branch.values.push_back(expression());
            } while (accept_symbol(","));
            expect_end();
            branch.body = statements(stop_case);
            stmt->branches.push_back(std::move(branch));
        }
        expect_word("end", "Expected 'End Select'");
        expect_word("select", "Expected 'Select'");
        return stmt;
    }

    // Expressions, lowest precedence first.
    ExprPtr expression() {
        // Parentheses and arguments come back to expression(), so counting here covers their
        // nesting.
        Nesting nesting(*this);
        // Each level reads its operands with the next tighter one, so in 1 + 2 * 3 the + gets the
        // operands 1 and 2 * 3.
        return binary_chain(&Parser::and_level, {{"or", Op::Or}});
    }
    ExprPtr and_level() { return binary_chain(&Parser::not_level, {{"and", Op::And}}); }
    // Not is weaker than the comparisons: Not a = b means Not (a = b).
    ExprPtr not_level() {
        if (!is_word(peek(), "not")) return comparison();
        Nesting nesting(*this);
        const long line = next().line;
        return unary(Op::Not, not_level(), line);
    }
    ExprPtr comparison() {
        return binary_chain(&Parser::concatenation, {{"=", Op::Equal},
                                                     {"<>", Op::NotEqual},
                                                     {"<", Op::Less},
                                                     {">", Op::Greater},
                                                     {"<=", Op::LessEqual},
                                                     {">=", Op::GreaterEqual}});
    }
    ExprPtr concatenation() { return binary_chain(&Parser::additive, {{"&", Op::Concat}}); }
    ExprPtr additive() { return binary_chain(&Parser::modulo, {{"+", Op::Add}, {"-", Op::Subtract}}); }
    // 7 Mod 2 * 3 is 7 Mod 6, which is 1, as * binds tighter than Mod.
    ExprPtr modulo() { return binary_chain(&Parser::int_division, {{"mod", Op::Mod}}); }
    ExprPtr int_division() { return binary_chain(&Parser::multiplicative, {{"\\", Op::IntDivide}}); }
    ExprPtr multiplicative() { return binary_chain(&Parser::sign, {{"*", Op::Multiply}, {"/", Op::Divide}}); }
    // Calls itself, so - -x is accepted. The sign binds tighter than *, which makes -a * b into
    // (-a) * b.
    ExprPtr sign() {
        if (!is_symbol(peek(), "-") && !is_symbol(peek(), "+")) return postfix();
        Nesting nesting(*this);
        const Token& token = next();
        const Op op = token.text == "-" ? Op::Negate : Op::Plus;
        return unary(op, sign(), token.line);
    }

    struct OperatorWord {
        std::string_view text;
        Op op;
    };

    // Builds a left-leaning tree in a loop: 10 - 4 - 3 becomes (10 - 4) - 3, which is 3. A token
    // not in the list ends the chain and is left unread for a weaker level or the caller.
    ExprPtr binary_chain(ExprPtr (Parser::*operand)(), std::initializer_list<OperatorWord> operators) {
        ExprPtr left = (this->*operand)();
        for (;;) {
            const Token& token = peek();
            const auto found = std::find_if(operators.begin(), operators.end(), [&](const OperatorWord& word) {
                return token.kind == Token::Kind::Symbol ? token.text == word.text : is_word(token, word.text);
            });
            if (found == operators.end()) return left;
            next();
            auto node = std::make_unique<Expr>();
            node->kind = Expr::Kind::Binary;
            node->op = found->op;
            node->line = token.line;
            node->left = std::move(left);
            node->right = (this->*operand)();
            node->height = 1 + std::max(node->left->height, node->right->height);
            // A long chain such as a + b + c grows in this loop without raising Nesting, yet
            // evaluating it recurses once per level, so the height has a limit of its own.
            if (node->height > kMaxNesting) fail("Expression too complex");
            left = std::move(node);
        }
    }

    ExprPtr unary(Op op, ExprPtr operand, long line) {
        auto node = std::make_unique<Expr>();
        node->kind = Expr::Kind::Unary;
        node->op = op;
        node->line = line;
        node->height = operand->height + 1;
        node->left = std::move(operand);
        if (node->height > kMaxNesting) fail("Expression too complex");
        return node;
    }

    ExprPtr literal(Variant value, long line) {
        // kind is not set here: the node relies on a new Expr starting out as a Literal.
        auto node = std::make_unique<Expr>();
        node->value = std::move(value);
        node->line = line;
        return node;
    }

    ExprPtr primary() {
        const Token& token = peek();
        switch (token.kind) {
        case Token::Kind::Number: return literal(next().number, token.line);
        case Token::Kind::String: return literal(Variant(next().text), token.line);
        case Token::Kind::Symbol: {
            if (!is_symbol(token, "(")) fail();
            next();
            ExprPtr inner = expression();
            expect_symbol(")");
            // Parentheses stay in the tree as a Group node, so (x) as an argument is no longer a
            // bare name and is passed by value.
            return unary(Op::Group, std::move(inner), token.line);
        }
        case Token::Kind::Name: return name_or_constant();
        default: fail("Expected expression");
        }
    }

    static std::optional<Variant> constant_of(const Token& token) {
        if (is_word(token, "true")) return Variant(true);
        if (is_word(token, "false")) return Variant(false);
        if (is_word(token, "empty")) return Variant();
        // A null object pointer, which keeps Nothing apart from Empty, the default Variant.
        if (is_word(token, "nothing")) return Variant(std::shared_ptr<IUnknown>());
        return std::nullopt;
    }

    ExprPtr name_or_constant() {
        const Token& token = peek();
        // Tested before the reserved words, because True, False, Empty and Nothing are in that
        // list too.
        const std::optional<Variant> constant = constant_of(token);
        if (constant) {
            next();
            return literal(*constant, token.line);
        }
        if (is_reserved_word(token.text)) fail("Expected expression");
        auto node = std::make_unique<Expr>();
        node->kind = Expr::Kind::Name;
        node->line = token.line;
        node->name = next().text;
        arguments(*node);
        return node;
    }

    // "(a, b)" right after a name; remembers where it opened.
    void arguments(Expr& node) {
        if (!is_symbol(peek(), "(")) return;
        const std::size_t open = at_;
        next();
        // Set even for empty parentheses, so f() can be told from f: only the form without them
        // can be passed by reference.
        node.args.emplace();
        if (!accept_symbol(")")) {
            do {
                ExprPtr arg = expression();
                node.height = std::max(node.height, arg->height + 1);
                node.args->push_back(std::move(arg));
            } while (accept_symbol(","));
            expect_symbol(")");
        }
        last_open_paren_ = open;  // after the arguments, whose own parentheses do not count
    }

    ExprPtr postfix() {
        ExprPtr node = primary();
        while (is_symbol(peek(), ".")) {
            next();
            // Reserved words are allowed after the dot, so a member may be called Select or Next.
            if (peek().kind != Token::Kind::Name) fail("Expected identifier");
            auto member = std::make_unique<Expr>();
            member->kind = Expr::Kind::Member;
            member->line = peek().line;
            member->name = next().text;
            member->height = node->height + 1;
            member->left = std::move(node);
            arguments(*member);
            // Checked after arguments(), which may have raised the height.
            if (member->height > kMaxNesting) fail("Expression too complex");
            node = std::move(member);
        }
        return node;
    }

    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    std::size_t last_open_paren_ = 0;
    int depth_ = 0;
    // The loops open around the statement being parsed, innermost last.
    std::vector<Stmt::Kind> loops_;
};

}  // namespace

bool is_reserved_word(std::string_view word) {
    return std::any_of(std::begin(kReserved), std::end(kReserved),
                       [&](std::string_view reserved) { return equals_nocase(word, reserved); });
}

// All tokens are made first, so an invalid character on a late line is reported ahead of a grammar
// error on an earlier one.
Block parse_script(std::string_view text) { return Parser(tokenize(text)).program(); }

}  // namespace mivocfg::script

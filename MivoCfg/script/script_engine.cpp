/*
 * Runs a parsed script by walking its statement tree. run() resets the statement counter, parses
 * the text into a Block and gives it to an Interpreter, which executes the statements in order and
 * evaluates expressions recursively. Variables, named items, budget and message sink live in the
 * engine, so an Interpreter lasts for one run while the variables stay. A failure travels as a
 * ScriptFailure that statement() gives a line if it has none, and run() turns it into a
 * ScriptError. Exit For and Exit Do travel as Flow return values instead.
 */
#include "MivoCfg/script/script_engine.h"

#include <algorithm>
#include <exception>
#include <new>

#include "MivoCfg/script/script_parser.h"
#include "platform/com/error_info.h"
#include "platform/files/files.h"

namespace mivocfg::script {

using namespace platform::com;

namespace {

// How many characters of a joined text count as one statement run.
constexpr std::size_t kTextCharsPerStatement = 64;

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

// What a failed member call tells the script's user.
std::string describe_failure(HRESULT hr, std::string_view member) {
    const std::string quoted = ": '" + std::string(member) + "'";
    if (hr == DISP_E_EXCEPTION) {
        std::string description = take_exception_description();
        return description.empty() ? "Unspecified error" : description;
    }
    if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND)
        return "Object doesn't support this property or method" + quoted;
    if (hr == DISP_E_BADPARAMCOUNT) return "Wrong number of arguments or invalid property assignment" + quoted;
    if (hr == DISP_E_TYPEMISMATCH) return "Type mismatch" + quoted;
    if (hr == DISP_E_OVERFLOW) return "Overflow" + quoted;
    if (hr == E_INVALIDARG) return "Invalid procedure call or argument" + quoted;
    return "Unspecified error";
}

// How a block ended. ExitFor and ExitDo climb through the enclosing blocks until a loop of the
// matching kind turns them back into Normal.
enum class Flow { Normal, ExitFor, ExitDo };

}  // namespace

class Interpreter {
public:
    explicit Interpreter(ScriptEngine& engine) : engine_(engine) {}

    // The final Flow can be dropped: the parser accepts an Exit only inside a loop of its kind,
    // and that loop absorbs it.
    void run(const Block& block) { (void)block_of(block); }

private:
    Flow block_of(const Block& block) {
        for (const auto& stmt : block) {
            if (const Flow flow = statement(*stmt); flow != Flow::Normal) return flow;
        }
        return Flow::Normal;
    }

    void count(long line) {
        // Counts before comparing, so a budget of 3 lets three statements run and the fourth
        // fails.
        if (++engine_.statements_run_ > engine_.statement_budget_)
            throw ScriptFailure("Statement budget exceeded", line);
    }

    // Joining texts costs in proportion to their length, so a loop that keeps
    // growing a text runs out of budget before its copying takes minutes.
    void charge_text(const Variant& value) {
        const std::string* text = value.get_if<std::string>();
        if (!text) return;
        // Whole division: a text of 6400 characters costs 100 statements more, one of 63 costs
        // nothing extra.
        engine_.statements_run_ += text->size() / kTextCharsPerStatement;
        if (engine_.statements_run_ > engine_.statement_budget_) raise_runtime("Statement budget exceeded");
    }

    // Runs one statement; a failure without a line gets this statement's.
    Flow statement(const Stmt& stmt) {
        count(stmt.line);
        try {
            return execute(stmt);
        } catch (const ScriptFailure& failure) {
            // A line that is already set comes from a nested statement and is the more exact one,
            // so it passes unchanged through the enclosing If or loop.
            if (failure.error().line >= 0) throw;
            throw ScriptFailure(failure.error().description, stmt.line);
        } catch (const std::bad_alloc&) {
            throw ScriptFailure("Out of memory", stmt.line);
        } catch (const std::exception&) {
            throw ScriptFailure("Unspecified error", stmt.line);
        }
    }

    Flow execute(const Stmt& stmt) {
        switch (stmt.kind) {
        case Stmt::Kind::Dim:
            // Asking for the slot creates the variable as Empty. One that exists keeps its value,
            // so Dim x after x = 5 leaves 5.
            for (const std::string& name : stmt.names) writable(name);
            return Flow::Normal;
        case Stmt::Kind::Assign:
        case Stmt::Kind::Set: assign(stmt); return Flow::Normal;
        case Stmt::Kind::Call: call_statement(stmt); return Flow::Normal;
        case Stmt::Kind::If: return if_statement(stmt);
        case Stmt::Kind::For: return for_statement(stmt);
        case Stmt::Kind::Do: return do_statement(stmt);
        case Stmt::Kind::Select: return select_statement(stmt);
        case Stmt::Kind::ExitFor: return Flow::ExitFor;
        case Stmt::Kind::ExitDo: return Flow::ExitDo;
        }
        return Flow::Normal;
    }

    // The variable `name`, which the script may set.
    Variant& writable(const std::string& name) {
        // name_value() looks up named items and built-ins before variables, so a variable of the
        // same name could be set but not read back.
        if (engine_.named_item(name) || is_builtin(name)) raise_runtime("Illegal assignment: '" + name + "'");
        return engine_.slot(name);
    }

    void assign(const Stmt& stmt) {
        Variant value = evaluate(*stmt.value);
        if (stmt.kind == Stmt::Kind::Set && !is_object(value)) raise_runtime("Object required");
        if (stmt.kind == Stmt::Kind::Assign && is_object(value))
            raise_runtime("Object doesn't support this property or method");
        const Expr& target = *stmt.target;
        if (target.kind == Expr::Kind::Name) {
            writable(target.name) = std::move(value);
            return;
        }
        if (target.kind != Expr::Kind::Member) raise_runtime("Illegal assignment");
        const std::shared_ptr<IDispatch> object = object_of(*target.left);
        std::vector<Variant> args = arguments(target.args ? &*target.args : nullptr);
        // The new value goes last, after the index arguments: obj.Prop(1) = 5 passes 1, 5.
        args.push_back(std::move(value));
        invoke(*object, target.name, kPropertyPut, args);
    }

    void call_statement(const Stmt& stmt) {
        const Expr& target = *stmt.target;
        // The parser fills at most one of the two lists: args for obj.Member(a), call_args for
        // obj.Member a. With neither, call_args is empty and the call has no arguments.
        const ExprList* listed = target.args ? &*target.args : &stmt.call_args;
        if (target.kind == Expr::Kind::Member) {
            const std::shared_ptr<IDispatch> object = object_of(*target.left);
            std::vector<Variant> args = arguments(listed);
            invoke(*object, target.name, kMethod | kPropertyGet, args);
            return;
        }
        if (target.kind == Expr::Kind::Name && is_builtin(target.name)) {
            call_builtin(target.name, arguments(listed), engine_.sink_);
            return;
        }
        raise_runtime("Type mismatch: '" + (target.kind == Expr::Kind::Name ? target.name : std::string()) + "'");
    }

    Flow if_statement(const Stmt& stmt) {
        for (const Branch& branch : stmt.branches) {
            if (truth_of(evaluate(*branch.condition))) return block_of(branch.body);
        }
        return stmt.otherwise ? block_of(*stmt.otherwise) : Flow::Normal;
    }

    Flow for_statement(const Stmt& stmt) {
        // The reference stays good while the body creates other variables, since std::map does not
        // move its elements.
        Variant& counter = writable(stmt.variable);
        counter = evaluate(*stmt.value);
        // Limit and step are evaluated once, after the counter has its start value: with For i = 1
        // To i + 3 the limit is 4.
        const Variant limit = evaluate(*stmt.limit);
        const Variant step = stmt.step ? evaluate(*stmt.step) : Variant(std::int32_t{1});
        // The sign fixes the direction for the whole loop. A step of 0 counts as upwards.
        const bool upwards = real_of(step) >= 0;
        for (;;) {
            // Tested before each pass, so For i = 5 To 1 runs no pass, and after For i = 1 To 3
            // the counter is left at 4.
            const bool beyond = truth_of(apply_binary(upwards ? Op::Greater : Op::Less, counter, limit));
            if (beyond) return Flow::Normal;
            // Each pass costs one as well, so a loop with an empty body still runs into the
            // budget.
            count(stmt.line);
            const Flow flow = block_of(stmt.body);
            if (flow == Flow::ExitFor) return Flow::Normal;
            if (flow != Flow::Normal) return flow;
            counter = apply_binary(Op::Add, counter, step);
        }
    }

    // While goes on when the condition is true, Until when it is false: with until set, true !=
    // true gives false and the loop ends.
    bool loop_goes_on(const Stmt& stmt) { return truth_of(evaluate(*stmt.condition)) != stmt.until; }

    Flow do_statement(const Stmt& stmt) {
        for (;;) {
            if (stmt.condition && !stmt.test_at_end && !loop_goes_on(stmt)) return Flow::Normal;
            count(stmt.line);
            const Flow flow = block_of(stmt.body);
            if (flow == Flow::ExitDo) return Flow::Normal;
            if (flow != Flow::Normal) return flow;
            if (stmt.condition && stmt.test_at_end && !loop_goes_on(stmt)) return Flow::Normal;
        }
    }

    Flow select_statement(const Stmt& stmt) {
        // Evaluated once. The Case values are evaluated in turn only until one equals it, and the
        // first match wins.
        const Variant tested = evaluate(*stmt.target);
        for (const Branch& branch : stmt.branches) {
            for (const ExprPtr& value : branch.values) {
                if (truth_of(apply_binary(Op::Equal, tested, evaluate(*value)))) return block_of(branch.body);
            }
        }
        return stmt.otherwise ? block_of(*stmt.otherwise) : Flow::Normal;
    }

    // Arguments of a call: a bare variable goes by reference, so the member
    // can write an out value back into it.
    std::vector<Variant> arguments(const ExprList* list) {
        std::vector<Variant> args;
        if (!list) return args;
        for (const ExprPtr& arg : *list) {
            const bool by_reference =
                arg->kind == Expr::Kind::Name && !arg->args && !engine_.named_item(arg->name) && !is_builtin(arg->name);
            // slot() creates a missing variable, so an out argument can fill a name the script has
            // not used before.
            args.push_back(by_reference ? Variant::ref(engine_.slot(arg->name)) : evaluate(*arg));
        }
        return args;
    }

    Variant invoke(IDispatch& object, const std::string& member, unsigned kinds, std::vector<Variant>& args) {
        Variant result;
        const HRESULT hr = invoke_by_name(object, member, kinds, args, &result);
        if (failed(hr)) raise_runtime(describe_failure(hr, member));
        // A text returned by a member does not pass through charge_text(), so its length is
        // limited here.
        if (const std::string* text = result.get_if<std::string>(); text && text->size() > kMaxTextLength)
            raise_runtime("Out of string space");
        return result;
    }

    std::shared_ptr<IDispatch> object_of(const Expr& expr) {
        std::shared_ptr<IDispatch> object;
        const Variant value = evaluate(expr);
        // Null is refused as well as a value that is no object, so callers may dereference the
        // result. Their shared_ptr keeps the object alive during the call even if the script's
        // variable is overwritten meanwhile.
        if (failed(to_dispatch(value, object)) || !object) {
            raise_runtime("Object required" +
                          (expr.kind == Expr::Kind::Name ? ": '" + expr.name + "'" : std::string()));
        }
        return object;
    }

    Variant evaluate(const Expr& expr) {
        switch (expr.kind) {
        case Expr::Kind::Literal: return expr.value;
        case Expr::Kind::Name: return name_value(expr);
        case Expr::Kind::Member: {
            const std::shared_ptr<IDispatch> object = object_of(*expr.left);
            std::vector<Variant> args = arguments(expr.args ? &*expr.args : nullptr);
            return invoke(*object, expr.name, kMethod | kPropertyGet, args);
        }
        case Expr::Kind::Unary: return apply_unary(expr.op, evaluate(*expr.left));
        case Expr::Kind::Binary: {
            // Held in a variable so that the left side is evaluated first; C++ does not fix the
            // order of two function arguments.
            const Variant left = evaluate(*expr.left);
            Variant result = apply_binary(expr.op, left, evaluate(*expr.right));
            charge_text(result);
            return result;
        }
        }
        return {};
    }

    Variant name_value(const Expr& expr) {
        // The order is named item, built-in, variable. A built-in without parentheses is called
        // with no arguments, and an undeclared name reads as Empty without being created.
        if (const auto item = engine_.named_item(expr.name)) {
            if (expr.args) raise_runtime("Type mismatch: '" + expr.name + "'");
            return Variant(item);
        }
        if (is_builtin(expr.name))
            return call_builtin(expr.name, arguments(expr.args ? &*expr.args : nullptr), engine_.sink_);
        if (expr.args) raise_runtime("Type mismatch: '" + expr.name + "'");
        return engine_.variable(expr.name);
    }

    ScriptEngine& engine_;
};

ScriptEngine::ScriptEngine(std::uint64_t statement_budget, MessageSink sink)
    : statement_budget_(statement_budget), sink_(std::move(sink)) {}

void ScriptEngine::add_named_item(std::string name, std::shared_ptr<IDispatch> object) {
    // Duplicates are not checked: named_item() returns the first match, so a later item of the
    // same name stays hidden.
    named_items_.emplace_back(std::move(name), std::move(object));
}

std::shared_ptr<IDispatch> ScriptEngine::named_item(std::string_view name) const {
    for (const auto& [item_name, object] : named_items_) {
        if (platform::equals_nocase(item_name, name)) return object;
    }
    return nullptr;
}

Variant& ScriptEngine::slot(std::string_view name) { return variables_[lower(name)]; }

Variant ScriptEngine::variable(std::string_view name) const {
    const auto found = variables_.find(lower(name));
    return found == variables_.end() ? Variant() : found->second;
}

std::optional<ScriptError> ScriptEngine::run(std::string_view text) {
    statements_run_ = 0;
    try {
        // The whole text is parsed before the first statement runs, so a syntax error on the last
        // line leaves the variables untouched. A run-time failure keeps what was assigned before
        // it.
        const Block program = parse_script(text);
        Interpreter(*this).run(program);
    } catch (const ScriptFailure& failure) {
        return failure.error();
    }
    return std::nullopt;
}

}  // namespace mivocfg::script

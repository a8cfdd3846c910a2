// The option-script interpreter by tables: expressions and conversions,
// statements, calls on named items with out arguments, and every kind of
// error with the line it is reported on.

#include <gtest/gtest.h>

#include "MivoCfg/script/script_engine.h"
#include "MivoCfg/testing/recording_object.h"

namespace mivocfg {
namespace {

using namespace platform::com;
using script::ScriptEngine;
using testing::RecordingObject;

// Feeds short scripts to the interpreter and checks the resulting variables, the calls that arrive
// at a recording object, the messages shown and the errors reported. Each helper object owns one
// engine, with a recorder registered as "Obj" and a sink that collects messages. Variables survive
// from one run to the next on the same engine, so table tests build a new one for each row. The
// message sink points back into the helper, which must therefore stay where it was built.
struct Engine {
    explicit Engine(std::uint64_t budget = 100000)
        : engine(budget, [this](std::string_view text) { messages.emplace_back(text); }) {
        object = std::make_shared<RecordingObject>();
        engine.add_named_item("Obj", query<IDispatch>(object));
    }
    // Packs the outcome into one string, "description @line" or "none", so that a table row can
    // state both at once. Lines count from 0.
    std::string error_of(const std::string& text) {
        const auto error = engine.run(text);
        return error ? error->description + " @" + std::to_string(error->line) : "none";
    }

    // Built before the message list it reports into, which is fine as long as no message is sent
    // during construction.
    ScriptEngine engine;
    // Held here as well as by the engine, so a test can set answers beforehand and read the
    // recorded calls afterwards.
    std::shared_ptr<RecordingObject> object;
    std::vector<std::string> messages;
};

struct ValueCase {
    const char* expression;
    Variant expected;
};

// Assigns each expression to r and compares the variable with the expected value.
TEST(CfgScriptEngine, ExpressionsOperatorsAndConversions) {
    const ValueCase cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"- -2", 2},
        {"7 / 2", 3.5},
        {"7 \\ 2", 2 + 1},
        {"-7 \\ 2", -3},
        {"7.6 \\ 2", 4},
        {"7 Mod 3", 1},
        {"2147483647 + 1", 2147483648.0},
        {"&HFF", 255},
        {"&HFFFF", -1},
        {"&H10000", 65536},
        {"1.5e1", 15.0},
        {"\"a\" & 1 & True", "a1True"},
        {"\"a\"\"b\"", "a\"b"},
        {"\"a\" + \"b\"", "ab"},
        {"\"1\" + 2", 3.0},
        {"Empty + 1", 1},
        {"undeclared", Variant()},
        {"1 < 2", true},
        {"\"a\" < \"b\"", true},
        {"1 = \"1\"", false},  // a number is less than any text
        {"Empty = 0", true},
        {"Empty = \"\"", true},
        {"Not 0", -1},
        {"Not True", false},
        {"Not 1 = 2", true},
        {"6 And 3", 2},
        {"6 Or 3", 7},
        {"True And False", false},
        {"True Or 0", -1},
        {"1 + 2 = 3 And 2 > 1", true},
        {"CInt(2.5)", std::int16_t{2}},
        {"CInt(3.5)", std::int16_t{4}},
        {"CLng(\"12\")", 12},
        {"CDbl(\"1.25\")", 1.25},
        {"CStr(12)", "12"},
        {"CStr(True)", "True"},
        {"CBool(\"false\")", false},
        {"CBool(2)", true},
        {"Len(\"abc\")", 3},
        {"Len(Empty)", 0},
        {"Left(\"abcd\", 2)", "ab"},
        {"Right(\"abcd\", 2)", "cd"},
        {"Right(\"ab\", 5)", "ab"},
        {"Mid(\"abcd\", 2)", "bcd"},
        {"Mid(\"abcd\", 2, 2)", "bc"},
        {"Mid(\"ab\", 5)", ""},
        {"UCase(\"aB1\")", "AB1"},
        {"LCase(\"aB1\")", "ab1"},
        {"Trim(\"  a b  \")", "a b"},
        {"InStr(\"abcabc\", \"c\")", 3},
        {"InStr(4, \"abcabc\", \"c\")", 6},
        {"InStr(\"abc\", \"x\")", 0},
        {"IsEmpty(y)", true},
        {"IsEmpty(0)", false},
        {"MsgBox(\"shown\")", 1},
    };
    for (const ValueCase& c : cases) {
        // Starts without variables, which the rows that use undeclared names depend on.
        Engine e;
        EXPECT_EQ(e.error_of(std::string("r = ") + c.expression), "none") << c.expression;
        EXPECT_EQ(e.engine.variable("r"), c.expected) << c.expression << " gave " << e.engine.variable("r").describe();
    }
}

struct StatementCase {
    const char* script;
    const char* expected;  // the text of r afterwards
};

// Runs each script and compares the text of r, which the scripts build up as a trace of the
// branches and loop passes taken.
TEST(CfgScriptEngine, Statements) {
    // The trace shows the path: "1 To 10 Step 3" visits 1, 4, 7 and 10. A For loop that never
    // enters still sets its variable, so i is 2 afterwards. Exit For leaves the inner loop only,
    // giving "11" then "21", while Exit Do inside a For leaves both loops. In a one-line If,
    // statements joined by colons belong to their branch, and the branch ends with the line.
    const StatementCase cases[] = {
        {"For i = 1 To 10 Step 3: r = r & i: Next", "14710"},
        {"For i = 3 To 1 Step -1\nr = r & i\nNext i", "321"},
        {"For i = 2 To 1: r = \"x\": Next\nr = r & i", "2"},
        {"For i = 1 To 9\nIf i = 3 Then Exit For\nr = r & i\nNext", "12"},
        {"For i = 1 To 2\nFor j = 1 To 5\nIf j = 2 Then Exit For\nr = r & i & j\nNext\nNext", "1121"},
        {"i = 0\nDo While i < 3\ni = i + 1\nr = r & i\nLoop", "123"},
        {"Do Until True\nr = \"never\"\nLoop", ""},
        {"Do\nr = r & \"x\"\nLoop Until Len(r) >= 2", "xx"},
        {"Do\nr = r & \"y\"\nIf Len(r) = 3 Then Exit Do\nLoop", "yyy"},
        {"Do\nFor i = 1 To 3\nIf i = 2 Then Exit Do\nr = r & i\nNext\nLoop", "1"},
        {"x = 2\nIf x = 1 Then\nr = \"one\"\nElseIf x = 2 Then\nr = \"two\"\nElse\nr = \"other\"\nEnd If", "two"},
        {"x = 3\nIf x = 1 Then\nr = \"one\"\nElseIf x = 2 Then\nr = \"two\"\nElse\nr = \"other\"\nEnd If", "other"},
        {"If 0 Then r = \"a\" : r = r & \"b\" Else r = \"c\" : r = r & \"d\"", "cd"},
        {"If 1 Then r = \"a\" : r = r & \"b\" Else r = \"c\"", "ab"},
        {"If 0 Then r = \"a\"\nr = r & \"z\"", "z"},
        {"x = \"b\"\nSelect Case x\nCase \"a\", \"b\"\nr = \"ab\"\nCase Else\nr = \"else\"\nEnd Select", "ab"},
        {"Select Case 5\nCase 1: r = \"1\"\nCase Else: r = \"else\"\nEnd Select", "else"},
        {"r = \"a\" & _\n  \"b\" ' a remark\nRem another remark\nr = r & \"c\"", "abc"},
        {"Dim Abc, other\nABC = 1\nr = abc + 1", "2"},
        {"Set o = Obj\nSet o = Nothing\nr = \"set\"", "set"},
    };
    for (const StatementCase& c : cases) {
        Engine e;
        EXPECT_EQ(e.error_of(c.script), "none") << c.script;
        // r may hold a number or a text; it is converted to text here, and "?" marks a value that
        // cannot be converted.
        EXPECT_EQ(e.engine.variable("r").as<std::string>().value_or("?"), c.expected) << c.script;
    }
}

// Variables set by one run must still be there in the next run on the same engine, so an option
// text can depend on a flag set by an earlier one.
TEST(CfgScriptEngine, SimulateSetByOneTextIsSeenByTheNext) {
    Engine e;
    EXPECT_EQ(e.error_of("Simulate=true\n"), "none");
    EXPECT_EQ(e.error_of("If Simulate Then r = 1 Else r = 2"), "none");
    EXPECT_EQ(e.engine.variable("r"), Variant(1));
}

TEST(CfgScriptEngine, CallsReachNamedItemsWithAndWithoutParentheses) {
    Engine e;
    // The recorder answers 7 for Value, so x becomes 8 below.
    e.object->answers["Value"] = Variant(7);
    EXPECT_EQ(e.error_of("obj.Method 1, \"a\"\n"
                         "Obj.Method(2)\n"
                         "Call OBJ.Method(3, 4)\n"
                         "obj.Method (5) + 1, 6\n"
                         "obj.Prop = 5\n"
                         "obj.Item(1) = \"x\"\n"
                         "x = obj.Value + 1\n"
                         "obj.Self.Method 6\n"
                         "MsgBox \"hello\""),
              "none");
    using Call = RecordingObject::Call;
    // The calls must arrive in script order. In "obj.Method (5) + 1, 6" the parentheses open an
    // expression, not an argument list, so the arguments are 6 and 6. An indexed assignment sends
    // the index first and the new value last. The object returned by Self records into the same
    // list, and MsgBox is not in it because it goes to the message sink.
    const std::vector<Call> expected = {
        {"Method", kMethod | kPropertyGet, {Variant(1), Variant("a")}},
        {"Method", kMethod | kPropertyGet, {Variant(2)}},
        {"Method", kMethod | kPropertyGet, {Variant(3), Variant(4)}},
        {"Method", kMethod | kPropertyGet, {Variant(6), Variant(6)}},
        {"Prop", kPropertyPut, {Variant(5)}},
        {"Item", kPropertyPut, {Variant(1), Variant("x")}},
        {"Value", kMethod | kPropertyGet, {}},
        {"Self", kMethod | kPropertyGet, {}},
        {"Method", kMethod | kPropertyGet, {Variant(6)}},
    };
    // Stops the test when the counts differ, since the loop below would otherwise index past the
    // end of the recorded calls.
    ASSERT_EQ(e.object->calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(e.object->calls[i].member, expected[i].member) << i;
        EXPECT_EQ(e.object->calls[i].kinds, expected[i].kinds) << i;
        EXPECT_EQ(e.object->calls[i].args, expected[i].args) << i;
    }
    EXPECT_EQ(e.engine.variable("x"), Variant(8));
    EXPECT_EQ(e.messages, std::vector<std::string>{"hello"});
}

// A bare variable passed to Double is written back: v goes from 21 to 42. Extra parentheses as in
// ((w)) turn the argument into a value, so w stays 4.
TEST(CfgScriptEngine, OutArgumentsComeBackIntoBareVariablesOnly) {
    Engine e;
    EXPECT_EQ(e.error_of("v = 21\nobj.Double v\nw = 4\nr = obj.Double((w))\nCall obj.Double(u)"), "none");
    EXPECT_EQ(e.engine.variable("v"), Variant(42));
    EXPECT_EQ(e.engine.variable("w"), Variant(4));
    EXPECT_EQ(e.engine.variable("r"), Variant(4));
    EXPECT_EQ(e.engine.variable("u"), Variant(0));  // undeclared: made by the call
}

struct ErrorCase {
    std::string script;
    std::string expected;  // description @ line
};

// Checks the exact description and line for errors found while parsing and while running.
TEST(CfgScriptEngine, ErrorsCarryTheirDescriptionAndLine) {
    // An error at run time names the line of its statement, counted from 0, so the division on the
    // third line gives @2. A block left open is reported where the text ends, not where the block
    // began. CreateObject, Execute and GetObject get the same "Type mismatch" as the unknown name
    // y, so scripts find no such functions.
    const ErrorCase cases[] = {
        {"x = 1\ny = 1 +\n", "Expected expression @1"},
        {"x = 1\n\nx = 1 / 0", "Division by zero @2"},
        {"x = 5 Mod 0", "Division by zero @0"},
        {"x = CInt(40000)", "Overflow @0"},
        {"x = Left(\"a\", -1)", "Invalid procedure call or argument @0"},
        {"x = Mid(\"abc\", 0)", "Invalid procedure call or argument @0"},
        {"x = Len()", "Wrong number of arguments or invalid property assignment: 'Len' @0"},
        {"x = 1 + \"a\"", "Type mismatch @0"},
        {"\nobj.Missing 1", "Object doesn't support this property or method: 'Missing' @1"},
        {"x = 1\nobj.Fail", "Recorded failure @1"},
        {"x.Method", "Object required: 'x' @0"},
        {"Set x = 1", "Object required @0"},
        {"x = obj", "Object doesn't support this property or method @0"},
        {"obj = 1", "Illegal assignment: 'obj' @0"},
        {"Len = 1", "Illegal assignment: 'Len' @0"},
        {"y", "Type mismatch: 'y' @0"},
        {"x = 1 : CreateObject(\"WScript.Shell\")", "Type mismatch: 'CreateObject' @0"},
        {"Execute \"x = 1\"", "Type mismatch: 'Execute' @0"},
        {"x = GetObject(\"a\")", "Type mismatch: 'GetObject' @0"},
        {"\nExit For", "Invalid 'exit' statement @1"},
        {"x = \"abc", "Unterminated string constant @0"},
        {"x = 1 ^ 2", "Invalid character @0"},
        {"x = _", "Expected expression @0"},  // a continuation at the very end
        {"While x\nWend", "Syntax error @0"},
        {"Dim a(3)", "Expected end of statement @0"},
        {"Function f()\nEnd Function", "Syntax error @0"},
        {"x = 1 Xor 2", "Expected end of statement @0"},
        {"If x Then\nr = 1\n", "Expected 'End If' @2"},
        {"For i = 1 To 2\nr = 1\n", "Expected 'Next' @2"},
        {"If x r = 1", "Expected 'Then' @0"},
        {"x = 1 2", "Expected end of statement @0"},
        {"x = &H123456789", "Syntax error @0"},
        {"x = " + std::string(300, '(') + "1" + std::string(300, ')'), "Nesting too deep @0"},
        {[] {
             // One If per line makes the depth readable from the line number: @99 is the hundredth
             // nested If, well before the 300 lines end.
             std::string s;
             for (int i = 0; i < 300; ++i) s += "If 1 Then\n";
             return s;
         }(),
         "Nesting too deep @99"},
        {[] {
             // A flat chain of additions opens no parentheses, yet it still meets a limit of its
             // own with a different description.
             std::string s = "x = 1";
             for (int i = 0; i < 300; ++i) s += " + 1";
             return s;
         }(),
         "Expression too complex @0"},
        {"x = \"a\"\nDo\nx = x & x\nLoop", "Out of string space @2"},
    };
    for (const ErrorCase& c : cases) {
        Engine e;
        // The script is cut to 60 characters in the failure output because some rows are several
        // hundred characters long.
        EXPECT_EQ(e.error_of(c.script), c.expected) << c.script.substr(0, 60);
    }
}

// The budget is what ends a script that would loop forever, including a loop with an empty body
// and a For whose step is 0.
TEST(CfgScriptEngine, ARunawayLoopEndsAtTheStatementBudget) {
    // One engine serves all runs of this test, so the loops at the end succeed only if the budget
    // is restored after the runs that used it up.
    Engine e(1000);
    EXPECT_EQ(e.error_of("x = 1\nDo\nLoop"), "Statement budget exceeded @1");
    EXPECT_EQ(e.error_of("For i = 1 To 2 Step 0\nNext"), "Statement budget exceeded @0");
    // Long texts joined cost budget too: 34 statements, but 128 K characters copied.
    EXPECT_EQ(e.error_of("x = \"a\"\nFor i = 1 To 16\nx = x & x\nNext"), "Statement budget exceeded @2");
    // Each run has the whole budget.
    EXPECT_EQ(e.error_of("For i = 1 To 100\nx = i\nNext"), "none");
    EXPECT_EQ(e.error_of("For i = 1 To 100\nx = i\nNext"), "none");
}

}  // namespace
}  // namespace mivocfg

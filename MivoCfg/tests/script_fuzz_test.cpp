// Thousands of generated scripts, random token soups and mutations of real
// option scripts, run against recording objects: none may crash or hang,
// and each ends at its end or with an error on one of its lines.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "MivoCfg/script/fuzz/script_fuzz_items.h"
#include "platform/files/files.h"

namespace mivocfg {
namespace {

// Scripts are built from one fixed-seed generator, either by joining random entries of kWords or
// by editing a text from kSeeds, and each is handed to script::runs_to_a_proper_end. The other two
// tests drive a ScriptEngine themselves, with the recording objects registered before the run
// because scripts reach them by name. One checks that those objects die with the engine, the other
// that the script lines taken out of real option files run without an error.
const char* const kWords[] = {
    "Dim",       "Set",       "Call",       "If",         "Then",  "Else",       "ElseIf",
    "End",       "For",       "To",         "Step",       "Next",  "Do",         "Loop",
    "While",     "Until",     "Select",     "Case",       "Exit",  "Not",        "And",
    "Or",        "Mod",       "True",       "False",      "Empty", "Nothing",    "Rem",
    "x",         "y",         "i",          "Simulate",   "INI",   "NM",         "PRAVO",
    "SC",        "CustomCOD", "Options",    ".",          ".Self", ".Text",      ".AxesDefined",
    ".MapInput", ".SetValue", "CInt",       "CLng",       "CDbl",  "CStr",       "CBool",
    "Len",       "Left",      "Mid",        "Right",      "UCase", "LCase",      "Trim",
    "InStr",     "IsEmpty",   "MsgBox",     "(",          ")",     ",",          "=",
    "<>",        "<",         ">",          "<=",         ">=",    "+",          "-",
    "*",         "/",         "\\",         "&",          ":",     "\n",         " _\n",
    "'",         "\"",        "\"a\"\"b\"", "\"text\"",   "0",     "1",          "-1",
    "2.5",       "1e308",     "&HFFFF",     "&H7FFFFFFF", "32767", "2147483647", "#",
    "^",         "\t",
};

// Each seed is a whole script with several statements, so a few edits usually leave long stretches
// intact around the damage. mutated() picks by std::size, so a seed added here is used without
// further change.
const char* const kSeeds[] = {
    "Dim i, s\nFor i = 1 To 5 Step 2\n  s = s & i & \",\"\nNext\nINI.Section = \"Built\"\nINI.SetValue \"List\", s\n",
    "If Simulate Then INI.SetValue \"Sim\", \"yes\" Else INI.SetValue \"Sim\", \"no\"\n",
    "Select Case Len(x)\nCase 0, 1: y = \"short\"\nCase Else\n  y = Mid(x, 2, 3)\nEnd Select\n",
    "i = 0\nDo While i < 10\n  i = i + 1\n  If i Mod 3 = 0 Then Exit Do\nLoop\nCall NM.MapInput(\"ESTOP\", "
    "\"DIGITAL\", i)\n",
    "Do\n  x = x & \"ab\"\nLoop Until Len(x) > 6\nCustomCOD.AddEntry \"M\", UCase(x)\n",
    "if nm.AxesDefined > 0 then nm.RenderConfiguration ini\nCustomCod.WriteFile \"C:\\Mill\\Custom.cod\"\n",
};

// Joins 1 to 60 words, each followed by a space, so the text is never empty. The generator is
// taken by reference: each call moves it on, and the next text differs.
std::string random_tokens(std::mt19937& random) {
    std::uniform_int_distribution<std::size_t> count(1, 60);
    // Both bounds of uniform_int_distribution are inclusive; without the - 1 a pick could index
    // past the end of kWords.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    std::string text;
    for (std::size_t n = count(random); n > 0; --n) text += std::string(kWords[pick(random)]) + " ";
    return text;
}

// Applies 1 to 6 edits to one seed. The edits build on each other, so the offset is drawn again
// from the current length each time.
std::string mutated(std::mt19937& random) {
    std::string text = kSeeds[std::uniform_int_distribution<std::size_t>(0, std::size(kSeeds) - 1)(random)];
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    for (int edits = std::uniform_int_distribution<int>(1, 6)(random); edits > 0; --edits) {
        // The offset may equal text.size(), also when the text has become empty. insert, erase and
        // substr accept that position; only the overwrite in case 2 needs its own bounds check.
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
        switch (kind(random)) {
        case 0: text.insert(at, kWords[pick(random)]); break;
        // erase stops at the end of the text: a count of 8 drawn three characters before the end
        // removes three.
        case 1: text.erase(at, std::uniform_int_distribution<std::size_t>(1, 8)(random)); break;
        case 2:
            if (at < text.size()) text[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
            break;
        default:
            // substr makes a copy first, so the text is not read while it grows. "abcd" with an
            // offset of 2 becomes "ababcd". One such edit at most doubles the length, so six give
            // at most 64 times the seed.
            text.insert(at, text.substr(0, at));  // repeat what came before
            break;
        }
    }
    return text;
}

TEST(CfgScriptFuzz, GeneratedScriptsEndAtTheirEndOrWithALineError) {
    // The constant seed repeats the same texts on every run with the same standard library. Adding
    // or reordering a draw changes all texts after it.
    std::mt19937 random(20261217);
    for (int n = 0; n < 4000; ++n) {
        const std::string text = n % 2 ? random_tokens(random) : mutated(random);
        // Stops at the first bad script and prints it, since the loop number alone would not show
        // what was run.
        ASSERT_TRUE(script::runs_to_a_proper_end(text)) << text;
    }
}

// Found by the fuzzer: a recorder holding its own object (through the
// tab-separated argument of the third text) outlived the run, a leak.
TEST(CfgScriptFuzz, ObjectsHandedToRecordersAreLetGoWhenTheRunEnds) {
    // The first text hands an object to itself, the second makes two objects hold each other.
    // Shared pointers in such a ring never reach a count of zero unless something breaks the ring.
    for (const char* text : {"NM.Take NM\n", "NM.Take INI\nINI.Take NM\n", "If S=x Then\tNM.Mhen\tNM'7\n"}) {
        // Declared outside the inner block to outlast the engine and items. Weak pointers watch
        // the objects without keeping them alive.
        std::vector<std::weak_ptr<testing::RecordingObject>> objects;
        {
            script::ScriptEngine engine(script::kFuzzStatementBudget);
            const script::RecordingItems items = script::add_recording_items(engine);
            engine.run(text);
            // Without a recorded call, nothing would have been handed over and the expiry check
            // below would prove nothing.
            ASSERT_FALSE(items.objects[2]->calls.empty()) << text;
            objects.assign(items.objects.begin(), items.objects.end());
        }
        for (const auto& object : objects) EXPECT_TRUE(object.expired()) << text;
    }
}

TEST(CfgScriptFuzz, TheFamilyOptionScriptsRunAgainstRecordingObjects) {
    for (const char* name : {"NextMove", "Stepper", "Networked"}) {
        std::string text;
        ASSERT_TRUE(platform::read_file(std::string(MIVOCFG_OPTIONS_DIR) + "/" + name + ".MOP", text));
        script::ScriptEngine engine(script::kFuzzStatementBudget);
        const script::RecordingItems items = script::add_recording_items(engine);
        std::string script;
        // Script lines are those starting with ';'. The search resumes one past the newline found,
        // so the newline ending one script line can also begin the next match.
        for (std::size_t at = text.find("\n;"); at != std::string::npos; at = text.find("\n;", at + 1)) {
            // Skips the newline and the ';'. For "\n;x = 1\n" the next newline is at 7, so 7 - 0 -
            // 2 = 5 characters, "x = 1". On a last line without a newline, find gives npos and
            // substr takes the rest.
            script += text.substr(at + 2, text.find('\n', at + 1) - at - 2) + "\n";
        }
        const auto error = engine.run(script);
        // The streamed message is evaluated only when the expectation fails, so error is
        // dereferenced only when it holds one.
        EXPECT_FALSE(error) << name << ": " << error->description << " @" << error->line;
    }
}

}  // namespace
}  // namespace mivocfg

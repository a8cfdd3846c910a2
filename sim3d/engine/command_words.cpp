/*
 * Parses a command line into a word and integer arguments and carries it out, or passes it to the
 * handlers installed in the engine state and the scene hooks. Cell commands try their own words,
 * then the installed cell handler, then fall back to the scene words; production commands do
 * likewise unless a handler for the whole line is installed. A handler's negative result means the
 * word is not its own, so the search goes on. Words known but without effect give 0 silently, and
 * what nobody claims is answered with "Cannot process".
 */
#include "sim3d/engine/command_words.h"

#include <cstdlib>
#include <sstream>

#include "sim3d/engine/command_queue.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/engine/scene_hooks.h"

namespace ko3d {
namespace {

// Words whose effect belongs to the simulation built on this protocol
// (robots, machines, input/output, welding, process control): recognised, so
// that only unknown words are refused, and without effect until then.
bool is_inert_cell_word(const CommandArgs& c) {
    // Word counts include the command word itself, so GRIPPER needs exactly two arguments. With
    // another count it is not recognised here and goes on to the scene words.
    const std::string& w = c.word;
    if (w == "SETGRIPPERTYPE") return c.words == 2;
    if (w == "GRIPPER") return c.words == 3;
    return w == "CNCSETPOS" || w == "JOINT" || w == "J" || w == "STARTMOTIONA" || w == "ENDMOTIONA" ||
           w == "INPUT_DIGITAL" || w == "OUTPUT_DIGITAL" || w == "PROCESSCTRL";
}

// Scene words of scene files, cameras, demonstration parts and cut views.
bool is_inert_scene_word(const CommandArgs& c) {
    const std::string& w = c.word;
    if (w == "CREATEDEMOPART") return c.words == 7;
    if (w == "MOVECAMERA") return c.words == 4;
    if (w == "SETCAMERAPOS") return c.words == 8;
    return w == "SETENVIRONMENT" || w == "SHOWOBJECTCUT";
}

bool is_production_word(std::string_view w) {
    static constexpr std::string_view kWords[] = {
        "OPEN",    "RELEASE",   "PASS",          "STOP",          "MOVE",       "DEMO_MOVE", "CLOSE",
        "SETPOS",  "ROTATE",    "CREATE",        "DELETE",        "DELETETYPE", "RENAME",    "RENAMEEXT",
        "ERROR",   "START",     "END",           "SETSPEED",      "GETSPEED",   "CIMRESET",  "SETPARTCOLOR",
        "REPLACE", "CREATEEXT", "CREATEOBJPATH", "REPLACEOBJPATH"};
    for (std::string_view word : kWords) {
        if (w == word) return true;
    }
    return false;
}

// Reads a decimal integer as %d does; false when the word starts with none.
bool read_int(const std::string& word, int& out, bool& whole) {
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // No digits were consumed, so the word is not a number at all. "12X" passes this test with the
    // value 12, but is marked as not whole.
    if (end == word.c_str()) return false;
    out = static_cast<int>(value);
    whole = *end == '\0';
    return true;
}

// The words scene files and cameras carry out once they are installed.
int scene_word(SimWindowContext& context, const std::string& word, std::string_view text) {
    const auto& hook = scene_hooks().sceneCommand;
    return hook ? hook(context, word, text) : 0;
}

// A camera word with the wrong number of arguments does not match, so it can still be refused
// instead of reaching the hook half filled.
bool is_scene_file_word(const CommandArgs& c) {
    return c.word == "SETENVIRONMENT" || (c.word == "MOVECAMERA" && c.words == 4) ||
           (c.word == "SETCAMERAPOS" && c.words == 8);
}

// Accepts axes 7 and 8, taken from the second number. With no cell handler, or one that declines,
// the command still counts as done and gives 1; other axes are refused.
int set_axis_to_zero(SimWindowContext& context, std::string_view text, const CommandArgs& c) {
    if (c.a[0] == 7 || c.a[0] == 8) {
        // The robots' extra axes keep the values; inert until they are installed.
        const int result = engine().cellWord ? engine().cellWord(context, c) : -1;
        return result >= 0 ? result : 1;
    }
    SendCannotProcess(&context, text, ApplicationString("CannotProcess"));
    return 0;
}

// The line is echoed to the host before anything is checked. The path is whatever follows
// "LOADFILE " and may contain spaces; it is empty when nothing follows. An overlong path returns
// before the queue is cleared, so a refused load keeps the waiting commands.
int load_file(SimWindowContext& context, std::string_view text) {
    SendLineMessage(&context, text);
    constexpr std::string_view kPrefix = "LOADFILE ";
    const std::string_view file = text.size() > kPrefix.size() ? text.substr(kPrefix.size()) : std::string_view{};
    if (file.size() > kMaxPathLength) {
        SendCannotProcess(&context, text);
        return 0;
    }
    // A new scene makes the commands queued for the old one meaningless.
    DiscardQueuedCommands(context);
    return scene_word(context, "LOADFILE", text);
}

}  // namespace

// The first number goes to n and the following ones to a[0], a[1] and so on. Reading stops at the
// first word that is not a whole integer, but words are still counted, since handlers tell forms
// apart by the count. "SETPOS 5 10 2.5 7" gives n = 5, a[0] = 10, a[1] = 2 and words = 5; the 7 is
// not stored.
CommandArgs ParseCommand(std::string_view text) {
    CommandArgs c;
    c.line = std::string(text);
    std::istringstream in{c.line};
    std::string word;
    bool reading = true;
    while (in >> word) {
        if (c.words++ == 0) {
            c.word = word;
            continue;
        }
        if (!reading) continue;
        int value = 0;
        bool whole = false;
        // Word 18 lands in a[15]. The limit keeps a longer line from writing to a later index.
        if (!read_int(word, value, whole) || c.words > 18) {
            reading = false;
            continue;
        }
        (c.words == 2 ? c.n : c.a[c.words - 3]) = value;
        // A partly numeric word keeps its leading digits but ends the reading, as a %d scan would
        // stuck at the rest.
        reading = whole;
    }
    return c;
}

// "INIT 1 2" arrives as n = 1 and s = 2. An unknown s leaves the earlier state in force. The state
// is set before the inputs are reported, so that the report already runs under it.
int HandleInitCommand(SimWindowContext& context, int n, int s) {
    switch (s) {
    case 0: context.initState = kInitSendNothing; return 1;
    case 1: context.initState = kInitSendJointsOnly; return 1;
    case 2:
        context.initState = kInitSendAll;
        if (engine().reportInputsOnInit) engine().reportInputsOnInit(context, n);
        return 1;
    default: SendLineMessage(&context, "IDS_InvalidInitStatus"); return 0;
    }
}

int ProcessCellCommand(SimWindowContext& context, std::string_view text) {
    const CommandArgs c = ParseCommand(text);
    if (c.word == "INIT") return HandleInitCommand(context, c.n, c.a[0]);
    if (c.word == "SETAXISTOZERO") return set_axis_to_zero(context, text, c);
    if (c.word == "SETRENDER") {
        // The switch is the second number, not the first: "SETRENDER 0 1" turns rendering on.
        engine().renderingOn = c.a[0] != 0;
        return 1;
    }
    if (c.word == "SETGRIPPERTYPE" && c.words == 2) return scene_word(context, c.word, text);
    if (engine().cellWord) {
        // Zero also means handled, just without asking for a redraw, so the test must be for a
        // negative result and not for zero.
        const int result = engine().cellWord(context, c);
        if (result >= 0) return result;
    }
    if (is_inert_cell_word(c)) return 0;
    return ProcessSceneCommand(context, text);
}

// Parses the text again because callers hand over the raw line. The words handled here come before
// the installed line handler, so that handler cannot override RENDER, LOADFILE or MESSAGE.
int ProcessSceneCommand(SimWindowContext& context, std::string_view text) {
    const CommandArgs c = ParseCommand(text);
    if (c.word == "RENDER") {
        RenderAllViews(context);
        return 1;
    }
    if (c.word == "LOADFILE") return load_file(context, text);
    if (c.word == "CREATEDEMOPART" && c.words == 7 && engine().createDemoPart)
        return engine().createDemoPart(context, text);
    if (c.word == "MESSAGE") {
        SendLineMessage(&context, text);
        return 1;
    }
    if (is_scene_file_word(c)) return scene_word(context, c.word, text);
    if (engine().lineWord) {
        const int result = engine().lineWord(context, c);
        if (result >= 0) return result;
    }
    if (is_inert_scene_word(c)) return 0;
    SendCannotProcess(&context, text);
    return 0;
}

int ProcessProductionCommand(SimWindowContext& context, std::string_view text) {
    // An installed handler takes the whole line, and its result is final: neither the line handler
    // nor the scene words are tried after it.
    if (engine().cimCommand) return engine().cimCommand(context, text);
    const CommandArgs c = ParseCommand(text);
    if (engine().lineWord) {
        const int result = engine().lineWord(context, c);
        if (result >= 0) return result;
    }
    // Tested after the line handler, so a production word has no effect only when that handler is
    // absent or declines it.
    if (is_production_word(c.word)) return 0;
    return ProcessSceneCommand(context, text);
}

void RenderAllViews(SimWindowContext& context) {
    // While rendering is off, RENDER still answers 1 but nothing is drawn.
    if (engine().renderingOn) scene_views().render_all(context);
}

}  // namespace ko3d

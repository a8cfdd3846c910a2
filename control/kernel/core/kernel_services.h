#pragma once
// What the kernel asks of parts of the program that are built elsewhere or
// later: the execution engine and its pools, the language file, message
// boxes, the program log, the command line, program texts, extensions, the
// spindle running-time meter, the tool library, MDI runs and the windows.
//
// Each service is a replaceable function with a safe stand-in, so the
// kernel starts, runs the simulation and is tested before those parts
// exist; each part installs its functions when it comes (at start-up, or in
// its tests). Nothing here blocks: the stand-ins answer at once.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/kernel/core/handler_types.h"

struct BlockList;
struct ControlContext;
struct InterpreterContext;
struct ProgramText;

// The parts of the execution engine that controller start-up, shut-down and
// the back-ends use.
struct ExecServices {
    std::function<int(ControlContext*)> create;    // exec_create
    std::function<void(ControlContext*)> destroy;  // exec_destroy
    std::function<void(int)> setMaxSubs;           // exec_set_max_subs
    std::function<int()> maxSubs;
    std::function<void(int)> setMaxSubDepth;
    std::function<int()> maxSubDepth;
    std::function<bool()> hasCustomCodes;
    // exec_load_custom_codes: 0 loaded, 1025 no such file, other codes errors.
    std::function<int(ControlContext*, const char* fileName)> loadCustomCodes;
    std::function<void(ControlContext*, const int32_t* types)> setBackendTypes;
    std::function<void(int)> nodePoolSetSize;  // also sizes the block pool
    std::function<int(ControlContext*)> nodePoolCreate;
    std::function<void(ControlContext*)> nodePoolDestroy;
    std::function<void()> blockPoolRelease;
    std::function<CommandHandler*()> handlerTableCopy;      // new[] copy of the defaults
    std::function<TransformHandler*()> transformTableCopy;  // new[] copy of the defaults
    std::function<int32_t(void*, void*, int32_t)> handlerDefault;
};

// The tool library as the kernel reads it: the mill's by default; the lathe
// edition fills in its offsets and its answer for "no tool".
struct ToolLibraryAccess {
    std::function<int()> count;  // entry 0 is not counted
    std::function<bool(int tool)> defined;
    std::function<int(int tool)> station;  // 1-based, 0 none
    std::function<double(int tool)> height;
    std::function<double(int tool)> diameter;
    std::function<double(int tool)> diameterOffset;
    // When set, the tool's offset point replaces the mill's tool length on
    // the third axis (the lathe: Z on axis 0, X on axis 1); `out` is cleared.
    std::function<void(int tool, double out[4])> offsetPoint;
    // The station answered for tool 0: 4096 in the mill, 0 in the lathe.
    int noToolStation = 4096;
    // The mask of the axes that carry the tool offset: the third in the
    // mill, the first two in the lathe.
    int offsetAxes = 4;
};

// The message a back-end posts to the main window to have a call made on
// the user-interface thread: lParam is a `UiThreadCall`, wParam its argument.
inline constexpr uint32_t kCallInUiThreadMessage = 1272;
using UiThreadCall = void (*)(uintptr_t);

struct KernelServices {
    ExecServices exec;
    ToolLibraryAccess tools;
    // The lathe edition's block interpretation: a vector tool offset per
    // tool selected by T alone, outputs by H else 4, inputs else 5.
    bool latheDialect = false;
    // The lathe edition's restore of the tool state: its turrets hold their
    // tools without a collet to check, and no current tool makes the first
    // station the current one.
    bool latheToolRestore = false;
    // The edition's canned-cycle group step and the transform of its cycle
    // records, in place of the mill's (null: the mill's).
    int32_t (*cannedCycleStep)(InterpreterContext*, BlockList*) = nullptr;
    TransformHandler cannedCycleTransform = nullptr;

    // The built configuration rebuilt from the base configuration when
    // needed; false on failure.
    std::function<bool(const char* baseFile)> rebuildMachineCfg;
    // A text translated through the language file ([ApplicationStrings]).
    std::function<std::string(const std::string&)> translate;
    // A message box with OK; `systemModal` for messages that must be seen.
    std::function<void(const std::string&, bool systemModal)> messageBox;
    // True when the command line holds the switch ("DS", "SIMATC").
    std::function<bool(const char*)> commandLineSwitch;
    // A value of the user's App.ini.
    std::function<int(const char* section, const char* key, int defaultValue)> userSettingInt;
    // Writes a value of the user's App.ini (nothing without one).
    std::function<void(const char* section, const char* key, int value)> writeUserSettingInt;
    // Copies a file into the log at debug level.
    std::function<void(const std::string& path)> logDumpFile;
    // Macro variables #500..#531 of the parse context, and their store in
    // Model.ini [MacroVars].
    std::function<std::optional<std::string>(int)> macroVariable;
    std::function<void(int, const std::string&)> setMacroVariable;
    std::function<std::string(const char* key)> modelSetting;
    std::function<void(const char* key, const std::string& value)> writeModelSetting;
    std::function<void()> clearModelMacroSection;
    // A program text with its own hidden buffer, and its release.
    std::function<ProgramText*()> programTextCreate;
    std::function<void(ProgramText*)> programTextDestroy;
    // The lines of a program text as the look-ahead reads them: the line
    // count (1 for none), and one line of at most 128 characters ("" beyond
    // the text): more than 127 means the line is too long to run. The line
    // is written into `into`, whose storage the reader keeps from line to
    // line, so that reading a line allocates nothing.
    std::function<int(ProgramText*)> programLineCount;
    std::function<void(ProgramText*, int line, std::string& into)> programReadLine;
    // A wait on an input that nobody can set (a headless run): true after
    // saying so, and the input counts as reached; false (the control
    // program) keeps waiting until it comes or the run is stopped.
    std::function<bool(ControlContext*, int input, bool on)> inputNobodyCanSet;
    std::function<void(ControlContext*)> loadExtensions;
    std::function<void(ControlContext*)> unloadExtensions;
    // The spindle running-time meter: load/save, one tick, the diagnostic code.
    std::function<int(bool save, int kind)> spindleMeterPersist;
    std::function<void(int state, double speed)> spindleMeterTick;
    std::function<std::string()> spindleMeterDiagCode;
    // Runs NC lines as an MDI run on the run thread and waits for its end;
    // 1 when the run started.
    std::function<int(ControlContext*, const std::vector<std::string>& lines)> runLines;
    // Progress window of a wait: shown with a text, updated with a percentage
    // (false: the operator cancelled), closed.
    std::function<void(const std::string&)> progressBegin;
    std::function<bool(int percent)> progressUpdate;
    std::function<void()> progressEnd;
    // Windows and observers.
    std::function<void(ControlContext*)> unitsChanged;  // observers and jog panel
    std::function<void()> clearHomingInvalid;           // application's mark
    std::function<void(uint32_t msg, uintptr_t w, intptr_t l)> postMainWindow;
    std::function<int(ControlContext*)> spindleDialog;  // the standard dialog
    std::function<void(const std::string&)> showControllerInfo;
    // Motion queue: a queued feed hold, a pause with a text shown in the
    // message bar.
    std::function<int(ControlContext*)> queueHold;
    std::function<void(ControlContext*, const std::string&)> pause;
    // A status text of the run (colour index); the empty text clears it.
    std::function<void(ControlContext*, const std::string&, int colour)> runStatus;
    // The paused state shown to the operator (a pause's end); 1 when shown.
    std::function<int(ControlContext*)> runPaused;
    // Gives the interpreter the machine positions as its current point.
    std::function<void(ControlContext*, const double positions[4])> syncInterpPosition;
    // Interpreter actions the back-ends register (null until they exist).
    ActionFunction fourthAxisWordAction = nullptr;
    ActionFunction toolChangeManualAction = nullptr;
    ActionFunction atcToolChangeAction = nullptr;
};

// The process-wide services; the stand-ins are in place from the start.
KernelServices& kernel_services();
// Puts every stand-in back (tests).
void reset_kernel_services();

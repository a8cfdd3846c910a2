#pragma once
// The emulated GE Fanuc Series 21 control's document: the single owner of
// the emulation's state (screen, mode, jog settings, overrides, key-in
// buffer, alarms and messages, GRAPH settings, current program). Every key
// acts through OnPanelKey; the screen pane only forwards its messages to
// the operations at the end. Runs on the user-interface thread.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/emulation/core/emul_host.h"
#include "control/emulation/core/emul_screen_pane.h"
#include "control/emulation/core/emul_scrn.h"
#include "control/emulation/core/emul_settings.h"

struct ControlContext;

namespace emul {

// Where the emulation keeps its files (the application resolves them).
struct EmulPaths {
    std::string iniFile;     // FANUC21.INI
    std::string emulFolder;  // ends in "FANUC21/"
    std::string progFolder;  // ends in a separator
    std::string progPath;    // [PROGRAM] PATH, upper case
    std::string profile;     // the application's profile ("EmulVerifyCLine")
};

// Makes the screen object of a screen number; null gives the plain base.
using ScreenFactory = std::function<std::unique_ptr<CEmulScrn>(CEmulDoc& doc, int screen)>;

class CEmulDoc {
public:
    CEmulDoc(const EmulPaths& paths, ControlContext* ctx, EmulHost& host, ScreenFactory screens = {});
    ~CEmulDoc();
    CEmulDoc(const CEmulDoc&) = delete;
    CEmulDoc& operator=(const CEmulDoc&) = delete;

    // Opens the program FANUC21.INI names, else creates it; the title.
    bool OnNewDocument();
    const std::string& Title() const { return m_strTitle; }

    // Screens.
    void SetScreen(int screen, int mode, bool force);
    CEmulScrn* Screen() { return m_pScreen.get(); }
    EmulHost& Host() const { return m_host; }
    // The CRT pane while the emulation's frame shows it, else null.
    EmulScreenPane* GetScreenView() const { return m_pScreenView; }
    void SetScreenView(EmulScreenPane* pane) { m_pScreenView = pane; }
    EmulHost& Host() { return m_host; }

    // Programs.
    std::string GetProgramPath(int number) const;
    std::string FindProgramFile(int number) const;
    int ListPrograms(std::vector<unsigned>& programs) const;
    bool OpenProgram(int number);
    bool CreateProgram(int number);
    bool OpenNextProgram();
    bool DeleteProgram(int number);
    void ReleaseProgram(bool discard);
    int CountProgramLines() const;
    std::string GetProgramLine(int line) const;
    bool ReadProgramBlocks();
    void NormalizeBlocks(std::vector<std::string>& texts) const;
    bool SplitBlocks(std::vector<std::string>& lines) const;
    void ResetBlockCache();
    void SerializeGraphSettings(bool save);
    void SerializeAlarmHistory(bool save);
    // Aborts the run and waits for it to end, at most kAbortWaitMs.
    void AbortAndWait(int stopCode);

    // Keys and machine operation.
    void OnPanelKey(int key, int pressed);
    bool OnKeyboardKey(int code);
    bool CheckAlarms();
    bool CycleStart();
    void HomeMachine();
    void SetJogSpeed(int index);
    void SetJogStep(int index);
    void SetMpgStep(int index);
    static bool IsJogMode(int mode) { return mode == 4 || mode == 5; }
    // Whether the operator panel shows the key's lamp lit.
    bool IsLampLit(int key) const;

    // Key maps: the mapped value or -1.
    static int MapSoftKey(int key);
    int MapCharKey(int key) const;
    static int MapEditKey(int key);
    static int MapFunctionKey(int key);
    static bool IsFunctionKey(int key) { return MapFunctionKey(key) >= 0; }
    static int MapCursorKey(int key);
    static int MapPageKey(int key);
    static int MapModeKey(int key);
    static int MapStepKey(int key);
    int MapJogKey(int key) const;
    // The jog panel's direction button of an axis key for a wheel turn
    // (+1 positive, -1 negative), 0 for keys of no axis.
    static int MapWheelJogKey(int key, int direction);
    // One detent of the hand wheel: a jog step in MPG mode, else the
    // cursor right (+1) or left (-1).
    void WheelStep(int direction);
    // The left button on the hand wheel in MPG mode (the jog panel reads it).
    void WheelPressed(bool pressed);

    // What the screen pane forwards: the idle refresh, the end of a run, a
    // block of position texts (4 rows of 64 bytes), a run status text. The
    // idle refresh is false when an alarm took it (the panel's lamps then
    // wait for the next one).
    bool OnIdleRefresh();
    void OnRunFinished();
    // After the run has ended completely: a run stopped by a fault tells
    // the operator why, and the emulation comes back in front of the
    // program editor that the stop put the caret in.
    void OnRunEnded();
    void OnPositionsText(const char* block);
    void OnStatusText(int colour, const std::string& text);

    static constexpr uint32_t kAbortWaitMs = 5000;
    static constexpr int kAlarmHistorySize = 11;
    static constexpr int kOperatorMessages = 11;

    // State (Part of the data model; the screens read and write it).
    EmulPaths m_paths;
    std::unique_ptr<CEmulScrn> m_pScreen;
    ControlContext* m_pContext = nullptr;
    EmulProgramDoc* m_pProgDoc = nullptr;
    std::array<std::string, 16> m_positionTexts{};
    std::string m_strKeyIn;
    int m_nScreen = 0;
    std::array<int, 7> m_nChapter{};
    std::array<int, 70> m_nPage{};
    std::array<int, 70> m_nLastPage{};
    std::array<int, 7> m_nProgChapter{};
    int m_nMode = 0;
    int m_nJogSpeed = 0;
    int m_nJogStep = 0;
    int m_nMpgStep = 0;
    int m_nSpindleOverride = 100;
    int m_nSoftKeyLevel = 0;
    int m_nProgram = 1;
    int m_nCoolant = 2;
    int m_bDryRun = 0;
    int m_bProgramTest = 0;
    int m_bAxisInhibit = 0;
    int m_bShift = 0;
    int m_bMdiRun = 0;
    int m_nCurrentBlock = 0;
    std::array<std::string, 11> m_blockRowTexts{};
    std::array<int, 11> m_blockRowLines{};
    std::array<int, 11> m_blockRowIds{};
    std::vector<std::string> m_mdiBlocks;
    std::vector<std::string> m_alarms;
    std::vector<std::string> m_operatorMessages;
    std::vector<std::string> m_alarmHistory;
    std::string m_strMessage;
    int m_bBlink = 0;
    int m_bHoming = 0;
    int m_nAlarmBits = 0;
    int m_nLimitBits = 0;
    GraphSettings m_graph;
    std::array<int, 19> m_modalCodes{};
    int m_nLastAxisKey = 1226;

private:
    std::string CommentChars() const;
    bool Homed() const;
    int AxisCount() const;
    bool ReferenceGateAllows(int key) const;
    bool EmergencyStop();
    void AxisKey(int key, int pressed);
    void ModeKey(int mode);
    void StepKey(int index);
    void MachineKey(int key);
    void ScreenKey(int key);
    void StartRun(bool verify);
    // Says on the message line that only the program test runs; false.
    bool RefuseMachineRun();
    void AddLimitAlarms(int limitWord, const std::string& stamp);

    EmulHost& m_host;
    ScreenFactory m_screens;
    EmulScreenPane* m_pScreenView = nullptr;
    std::string m_strTitle;
    bool m_bWaiting = false;  // AbortAndWait never nests
};

}  // namespace emul

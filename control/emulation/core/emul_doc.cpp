/*
 * Keeps the emulation's state between the settings files, the open program and the screen object.
 * The constructor restores settings, GRAPH values and alarm history, and the destructor writes
 * them back. Opening a program finds its file, releases the previous editor document and rewrites
 * the new one as normalised blocks. SetScreen replaces the screen object, which the idle refresh
 * and the run handlers then supply with lines, positions and messages. OnIdleRefresh and
 * OnRunFinished take run flags and the current line from the control context, which may be null.
 */
#include "control/emulation/core/emul_doc.h"

#include <cstring>

#include "control/emulation/core/emul_blocks.h"
#include "control/emulation/core/emul_formats.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_programs.h"
#include "control/emulation/core/emul_screen_table.h"
#include "control/emulation/core/emul_scrn_msg.h"
#include "control/emulation/core/emul_text.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/run/run_control.h"

namespace emul {
namespace {

constexpr uint32_t kAbortPollMs = 200;
constexpr const char* kTitle = " GE Fanuc Series 21 ";

}  // namespace

CEmulDoc::CEmulDoc(const EmulPaths& paths, ControlContext* ctx, EmulHost& host, ScreenFactory screens)
    : m_paths(paths), m_pContext(ctx), m_host(host), m_screens(std::move(screens)) {
    m_nLastPage[2 * 10 + 0] = 3;
    m_nLastPage[2 * 10 + 1] = 5;
    m_nLastPage[2 * 10 + 2] = 1;
    m_nLastPage[4 * 10 + 0] = 5;
    ResetBlockCache();
    m_modalCodes = power_on_modal_codes();
    const GeneralSettings s = load_general_settings(m_paths.iniFile);
    m_nScreen = s.screen;
    // The stored mode comes back only on a referenced machine; otherwise, and also without a
    // context, the emulation starts in HOME.
    m_nMode = Homed() ? s.mode : MODE_HOME;
    m_nJogSpeed = s.jogSpeed;
    m_nJogStep = s.jogStep;
    m_nMpgStep = s.mpgStep;
    m_nProgram = s.program;
    if (m_nMode == MODE_JOG) SetJogSpeed(m_nJogSpeed);
    if (m_nMode == MODE_HND) SetJogStep(m_nJogStep);
    if (m_nMode == MODE_MPG) SetMpgStep(m_nMpgStep);
    m_nLastAxisKey = kKeyMinusX;
    if (m_pContext) ctl_set_spindle_override(m_pContext, 1.0);
    SerializeGraphSettings(false);
    SerializeAlarmHistory(false);
}

CEmulDoc::~CEmulDoc() {
    GeneralSettings s;
    s.screen = m_nScreen;
    s.mode = m_nMode;
    s.jogSpeed = m_nJogSpeed;
    s.jogStep = m_nJogStep;
    s.mpgStep = m_nMpgStep;
    s.program = m_nProgram;
    if (!save_general_settings(s, m_paths.iniFile)) m_host.Log("Cannot write " + m_paths.iniFile);
    SerializeGraphSettings(true);
    SerializeAlarmHistory(true);
    // Members are destroyed in reverse order of declaration, so without this reset those declared
    // after m_pScreen would be gone before the screen that was made from this document.
    m_pScreen.reset();
}

bool CEmulDoc::OnNewDocument() {
    if (!OpenProgram(m_nProgram)) CreateProgram(m_nProgram);
    m_strTitle = kTitle;
    return true;
}

void CEmulDoc::SetScreen(int screen, int mode, bool force) {
    // With more than 3 axes a request for GRAPH keeps the current screen, or goes to POSITION if
    // GRAPH is the current one, as it can be after the stored screen number is loaded.
    if (AxisCount() > 3 && screen == SCREEN_GRAPH) screen = m_nScreen == SCREEN_GRAPH ? SCREEN_POSITION : m_nScreen;
    // Asking for the screen already shown does nothing unless forced, and the mode passed in is
    // then not stored either.
    if (!force && screen == m_nScreen && m_pScreen) return;
    // The old screen is destroyed while m_nScreen and m_nMode still hold its own values. Activate
    // comes last, once m_pScreen points to the new object.
    m_pScreen.reset();
    m_nScreen = screen;
    m_nMode = mode;
    m_nSoftKeyLevel = 0;
    if (m_screens) m_pScreen = m_screens(*this, screen);
    if (!m_pScreen) m_pScreen = make_core_emul_screen(*this, screen);
    m_pScreen->Activate();
}

std::string CEmulDoc::GetProgramPath(int number) const { return program_path(m_paths.progFolder, number); }

std::string CEmulDoc::FindProgramFile(int number) const { return find_program_file(m_paths.progFolder, number); }

int CEmulDoc::ListPrograms(std::vector<unsigned>& programs) const {
    programs = list_programs(m_paths.progFolder);
    return static_cast<int>(programs.size());
}

bool CEmulDoc::OpenProgram(int number) {
    m_host.ShowClientArea(false);
    const bool hadProgram = m_pProgDoc != nullptr;
    // The file is looked up before anything is released, so an unknown number leaves the current
    // program open. Every way out from here on must show the client area again.
    const std::string path = FindProgramFile(number);
    if (path.empty()) {
        m_host.ShowClientArea(true);
        return false;
    }
    // From here the previous program is closed: if the host cannot open the new document,
    // m_pProgDoc stays null while m_nProgram keeps its old number.
    ReleaseProgram(false);
    EmulProgramDoc* doc = m_host.OpenProgramDocument(path);
    if (!doc) {
        m_host.ShowClientArea(true);
        return false;
    }
    m_pProgDoc = doc;
    ReadProgramBlocks();
    // Only a replaced program needs this; the first one opened leaves the window order to the
    // host.
    if (hadProgram) m_host.KeepEmulationInFront();
    m_nProgram = number;
    m_nCurrentBlock = 0;
    m_host.ShowClientArea(true);
    return true;
}

bool CEmulDoc::CreateProgram(int number) {
    if (!create_program_file(m_paths.progFolder, number)) return false;
    return OpenProgram(number);
}

bool CEmulDoc::OpenNextProgram() {
    std::vector<unsigned> programs;
    ListPrograms(programs);
    // Zero from next_program means there is no program to go to.
    const int next = next_program(programs, m_nProgram);
    return next != 0 && OpenProgram(next);
}

bool CEmulDoc::DeleteProgram(int number) {
    const std::string path = FindProgramFile(number);
    if (path.empty()) return false;
    // The current program is left by opening the next one before its file is removed. If no other
    // can be opened, the deletion is refused.
    if (number == m_nProgram && !OpenNextProgram()) return false;
    std::error_code ec;
    // With the error code a failed removal gives false instead of an exception.
    return std::filesystem::remove(path, ec);
}

void CEmulDoc::ReleaseProgram(bool discard) {
    // The pointer and the cached rows are dropped before the host closes the documents, so nothing
    // called during the close can reach a document that is going away.
    m_pProgDoc = nullptr;
    ResetBlockCache();
    m_host.CloseAllPrograms(discard);
}

int CEmulDoc::CountProgramLines() const {
    if (!m_pProgDoc) return 0;
    int count = 0;
    for (int line = 1; line <= m_pProgDoc->LineCount(); ++line)
        if (!m_pProgDoc->Line(line).empty()) ++count;
    return count;
}

std::string CEmulDoc::GetProgramLine(int line) const { return m_pProgDoc ? m_pProgDoc->Line(line) : std::string(); }

bool CEmulDoc::ReadProgramBlocks() {
    if (!m_pProgDoc) return false;
    std::vector<std::string> lines;
    for (int line = 1; line <= m_pProgDoc->LineCount(); ++line) lines.push_back(m_pProgDoc->Line(line));
    // The editor text is replaced by its block form and saved at once, so the file and the editor
    // hold the same lines. A failed save is only logged and the result is still true.
    m_pProgDoc->SetText(join_blocks(editor_lines_to_blocks(lines, CommentChars())));
    if (!m_pProgDoc->Save()) m_host.Log("Cannot save " + m_pProgDoc->PathName());
    return true;
}

void CEmulDoc::NormalizeBlocks(std::vector<std::string>& texts) const { normalize_blocks(texts); }

bool CEmulDoc::SplitBlocks(std::vector<std::string>& lines) const { return split_blocks(lines, CommentChars()); }

void CEmulDoc::ResetBlockCache() {
    m_blockRowTexts.fill({});
    // Line numbers start at 1, so -1 marks a row that holds no block.
    m_blockRowLines.fill(-1);
    m_blockRowIds.fill(-1);
}

void CEmulDoc::SerializeGraphSettings(bool save) {
    // Without a profile name nothing is read or written, and m_graph keeps its present values.
    if (m_paths.profile.empty()) return;
    if (save)
        save_graph_settings(m_graph, m_paths.profile);
    else
        m_graph = load_graph_settings(m_paths.profile);
}

void CEmulDoc::SerializeAlarmHistory(bool save) {
    if (save)
        save_alarm_history(m_alarmHistory, m_paths.iniFile);
    else
        m_alarmHistory = load_alarm_history(m_paths.iniFile);
}

void CEmulDoc::AbortAndWait(int stopCode) {
    // Homing is cancelled even when there is no context to abort.
    m_bHoming = 0;
    if (!m_pContext) return;
    // The stop code is stored before the abort, so whatever reacts to the abort finds the reason
    // already in place.
    m_pContext->stopCode = static_cast<uint8_t>(stopCode);
    ctl_abort(m_pContext);
    // A key dispatched while this waits may abort again; the outer wait
    // goes on watching the same run.
    if (m_bWaiting) return;
    m_bWaiting = true;
    uint32_t waited = 0;
    while (m_pContext->HasRunFlags(RUN_RUNNING)) {
        // The time is counted in polls, not measured: 25 waits of 200 ms reach the 5000 ms limit,
        // then the loop gives up with the run flag still set.
        if (waited >= kAbortWaitMs) {
            m_host.Log("The run did not end within 5000 ms of the stop");
            break;
        }
        // False from the host ends the wait early, without the log entry.
        if (!m_host.Wait(kAbortPollMs)) break;
        waited += kAbortPollMs;
    }
    m_bWaiting = false;
}

bool CEmulDoc::OnIdleRefresh() {
    if (!m_pScreen || !m_pContext) return false;
    // Alarms come first: when one is taken, the screen gets no update in this pass.
    if (CheckAlarms()) return false;
    m_pScreen->Update(m_pContext);
    // The program screen follows the running program's line.
    if (m_pContext->HasRunFlags(RUN_RUNNING) && !m_pContext->HasRunFlags(RUN_MDI)) {
        const int line = m_pContext->line.load();
        if (m_pScreen->GetMode() == MODE_MEM)
            m_pScreen->SetCurrentBlock(line, false);
        else if (m_pScreen->GetMode() == MODE_MDI)
            m_pScreen->ShowBlocks(line, 0);
    }
    return true;
}

void CEmulDoc::OnRunFinished() {
    const bool mdiRun = m_bMdiRun != 0;
    // Cleared before the checks below, so the mark never carries over to a later run, even when
    // this call returns early.
    m_bMdiRun = 0;
    // Needs RUN_RUNNING still set, so this must be called before the run's flags are cleared;
    // OnRunEnded does the part that follows the end.
    if (!m_pContext || !m_pContext->HasRunFlags(RUN_RUNNING) || m_pContext->HasRunFlags(RUN_MDI)) return;
    const bool normalEnd = m_pContext->stopCode == STOP_NORMAL;
    const int line = m_pContext->line.load();
    if (mdiRun) {
        // A normal end passes -1 instead of a line; any other stop passes the line it happened on.
        if (m_pScreen) m_pScreen->DropExecutedBlocks(normalEnd ? -1 : line);
        return;
    }
    if (m_pScreen) {
        // A normal end returns to block 0, while any other stop leaves the cursor on the line
        // where the run stopped.
        m_pScreen->SetCurrentBlock(normalEnd ? 0 : line, true);
        // The power-on codes stand again once the program has ended.
        m_pScreen->UpdateModalCodes(-1);
    } else {
        m_nCurrentBlock = normalEnd ? 0 : line;
    }
}

namespace {

// Stops the operator gave, that end a program as written, or that the
// alarm texts name already: nothing more to tell.
bool run_ended_plainly(int stopCode) {
    // Any stop code not listed here counts as a fault, so a newly added code is reported to the
    // operator until it is named in this list.
    switch (stopCode) {
    case STOP_NONE:
    case STOP_NORMAL:
    case STOP_OPERATOR:
    case STOP_END:
    case STOP_ESTOP:
    case STOP_SHIELD_OPEN: return true;
    default: return false;
    }
}

}  // namespace

void CEmulDoc::OnRunEnded() {
    const RunOutcome outcome = run_last_outcome();
    if (run_ended_plainly(outcome.stopCode)) return;
    // With the emulation shown the kernel shows no message box: the stop
    // text is the operator's message here.
    OnStatusText(0, outcome.text);
    // Forced, because the message screen may already be shown and must be built again. The text
    // was stored just before, so the new screen finds it in the list.
    SetScreen(SCREEN_MESSAGE, m_nMode, true);
    m_host.KeepEmulationInFront();
}

void CEmulDoc::OnPositionsText(const char* block) {
    if (!block) return;
    constexpr int kSlot = 16, kShown = 12;
    for (int column = 0; column < 4; ++column)
        for (int axis = 0; axis < 4; ++axis) {
            // The block runs axis by axis, but the texts are stored column by column: axis 1,
            // column 2 is read at byte 96 and goes to entry 9. At most 12 of a slot's 16 bytes are
            // taken, so a full slot needs no terminating zero.
            const char* slot = block + (axis * 4 + column) * kSlot;
            m_positionTexts[column * 4 + axis] = std::string(slot, strnlen(slot, kShown));
        }
    if (m_pScreen) m_pScreen->ShowPositions();
}

void CEmulDoc::OnStatusText(int /*colour*/, const std::string& text) {
    const std::string trimmed = trim_text(text);
    if (trimmed.empty()) return;
    // Newest first, so cutting the list to kOperatorMessages drops the oldest entry.
    m_operatorMessages.insert(m_operatorMessages.begin(), trimmed);
    if (m_operatorMessages.size() > kOperatorMessages) m_operatorMessages.resize(kOperatorMessages);
    // Only the messages page lists them; redrawing the alarm pages would
    // throw away their cursor for nothing.
    if (m_nScreen == SCREEN_MESSAGE && m_nChapter[SCREEN_MESSAGE] == CEmulScrnMsg::CHAPTER_MESSAGE && m_pScreen)
        m_pScreen->Activate();
}

std::string CEmulDoc::CommentChars() const {
    // Without a code table only "(" starts a comment.
    return m_pContext && m_pContext->commentChars ? m_pContext->commentChars : "(";
}

bool CEmulDoc::Homed() const { return m_pContext && m_pContext->HasRunFlags(RUN_HOMED); }

// Without a context 3 axes are assumed, which keeps the GRAPH screen available.
int CEmulDoc::AxisCount() const { return m_pContext ? m_pContext->axisCount.load() : 3; }

}  // namespace emul

#include "control/emulation/ui/emul_scrn_pos.h"

#include <cstdio>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_feeds.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/kernel/core/control_context.h"
#include "platform/time/clock.h"

namespace emul {
namespace {

enum Chapter { kAbsolute, kRelative, kAll };
enum Kind { kAbsoluteText, kRelativeText, kMachineText, kDistanceText };

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string run_time_text(long seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%2dH %2dM %2dS", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

// The cycle time counts minutes without reducing them to hours.
std::string cycle_time_text(long seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "0H %2dM %2dS", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    return text;
}

// The run's origins are seconds of the kernel's 32-bit millisecond tick,
// which wraps after 49.7 days; the base counts seconds of the full clock,
// whose second boundaries drift away from the tick's after the first wrap.
// The elapsed time is therefore taken on the tick itself, as an unsigned
// difference of milliseconds: neither a long uptime nor a wrap between the
// origin and now shows in it. An origin a moment ahead of the clock just
// read (set by the run thread meanwhile) reads as no time at all.
long seconds_since_tick_origin(uint64_t nowMs, int32_t origin) {
    const auto now = static_cast<uint32_t>(nowMs);
    const auto start = static_cast<uint32_t>(origin) * 1000u;
    if (!platform::tick_not_before(now, start)) return 0;
    return static_cast<long>(static_cast<uint32_t>(now - start) / 1000u);
}

}  // namespace

CEmulScrnPos::CEmulScrnPos(CEmulDoc& doc) : CEmulScrn(doc) {
    m_titles[SCREEN_POSITION * 100 + kAbsolute * 10] = "ACTUAL POSITION  (ABSOLUTE)";
    m_titles[SCREEN_POSITION * 100 + kRelative * 10] = "ACTUAL POSITION  (RELATIVE)";
}

void CEmulScrnPos::DrawBody(bool toFirst) {
    CEmulScrn::DrawBody(toFirst);
    if (!m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    const int chapter = GetChapter();
    if (chapter == kAbsolute || chapter == kRelative) {
        grid.SetRows(m_nAxes);
        grid.SetCols(1);
        grid.SetFont(10, true);
    } else if (chapter == kAll) {
        grid.SetRows(2 * m_nAxes + 2);
        grid.SetCols(2);
        grid.SetFont(10, false);
    } else {
        grid.SetRows(0);
        grid.SetCols(0);
    }
}

void CEmulScrnPos::FormatStatusLine(PaneControl line, const char* label0, const char* value1, const char* label2,
                                    const char* value3) {
    EmulGrid& grid = m_pView->Grid(line);
    grid.SetRows(0);
    grid.SetCols(0);
    grid.SetRows(1);
    grid.SetCols(4);
    // A new row has the grid's default height: the line's one row fills
    // the line again, as the pane set it up.
    grid.SetRowHeight(0, grid.ClientHeight());
    grid.SetFont(10, true);
    for (int col = 0; col < 3; ++col) grid.SetColAlignment(col, ALIGN_LEFT);
    grid.SetColAlignment(3, ALIGN_RIGHT);
    grid.SetCellFore(0, 1, ColourOf(1));
    grid.SetCellFore(0, 3, ColourOf(1));
    grid.SetText(0, 0, label0);
    grid.SetText(0, 1, value1);
    grid.SetText(0, 2, label2);
    grid.SetText(0, 3, value3);
}

void CEmulScrnPos::FormatInfoLine() {
    CEmulScrn::FormatInfoLine();
    if (m_pView) FormatStatusLine(CTRL_INFO, "ACT.F", "0", "PART COUNT", "0");
}

// The key-in line shows the times instead of the prompt, so the screen
// takes no characters, CAN or INPUT: the base is not called.
void CEmulScrnPos::FormatKeyInLine() {
    if (!m_pView) return;
    FormatStatusLine(CTRL_KEYIN, "RUN TIME", "0H 0M 0S", "CYCLE TIME", "0H 0M 0S");
    m_pView->Grid(CTRL_KEYIN).SetForeColour(ColourOf(2));
}

void CEmulScrnPos::DrawSoftKeys() {
    CEmulScrn::DrawSoftKeys();
    if (!m_pView) return;
    EmulGrid& keys = m_pView->Grid(CTRL_SOFTKEYS);
    const int chapter = GetChapter();
    if (GetSoftKeyLevel() == 0) {
        keys.SetText(0, 1, "ABS");
        keys.SetText(0, 2, "REL");
        keys.SetText(0, 3, "ALL");
        keys.Select(0, chapter + 1, 0, chapter + 1);
    } else if (GetSoftKeyLevel() == 1) {
        if (chapter == kRelative || chapter == kAll) {
            keys.SetText(0, 1, "PRESET");
            keys.SetText(0, 2, "ORIGIN");
        }
        keys.SetText(0, 4, "PTSPRE");
        keys.SetText(0, 5, "RUNPRE");
        keys.Select(-1, -1, -1, -1);
    }
}

void CEmulScrnPos::Activate() {
    CEmulScrn::Activate();
    ShowPositions();
    Layout();
}

void CEmulScrnPos::Layout() {
    CEmulScrn::Layout();
    // The status lines took their row's height from the line before it was
    // placed: after a screen that gives the feed line no height, that was 0.
    if (m_pView)
        for (PaneControl line : {CTRL_INFO, CTRL_KEYIN}) {
            EmulGrid& grid = m_pView->Grid(line);
            if (grid.Rows() == 1) grid.SetRowHeight(0, grid.ClientHeight());
        }
    if (!m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    const int w = grid.ClientWidth(), h = grid.ClientHeight(), c = grid.Cols(), r = grid.Rows();
    if (c <= 0 || r <= 0 || w / c <= 0 || h / r <= 0) return;
    int rowHeight = h / r;
    // Large digits stay within their column: at most w / (8 c) high.
    if (w / rowHeight < 8 * c) rowHeight = w / (8 * c);
    for (int col = 0; col < c; ++col) grid.SetColWidth(col, w / c);
    for (int row = 0; row < r; ++row) grid.SetRowHeight(row, rowHeight);
    grid.SetFont(static_cast<float>(rowHeight / 24), GetChapter() != kAll);
    if (GetChapter() != kAll) return;
    for (auto [row, col] : {std::pair{0, 0}, {0, 1}, {m_nAxes + 1, 0}, {m_nAxes + 1, 1}})
        grid.SetCellFore(row, col, ColourOf(2));
    grid.Select(1, 1, 1, 1);
}

void CEmulScrnPos::ShowPositions() {
    if (!m_pDataGrid) return;
    EmulGrid& grid = *m_pDataGrid;
    const int n = m_nAxes;
    auto text = [this](int kind, int axis) { return m_pDoc.m_positionTexts[kind * 4 + axis]; };
    switch (GetChapter()) {
    case kAbsolute:
    case kRelative: {
        const int kind = GetChapter() == kAbsolute ? kAbsoluteText : kRelativeText;
        for (int axis = 0; axis < n; ++axis) grid.SetText(axis, 0, text(kind, axis));
        break;
    }
    case kAll: {
        grid.SetText(0, 0, "(RELATIVE)");
        grid.SetText(0, 1, "(ABSOLUTE)");
        for (int axis = 0; axis < n; ++axis) {
            grid.SetText(axis + 1, 0, text(kRelativeText, axis));
            grid.SetText(axis + 1, 1, text(kAbsoluteText, axis));
        }
        grid.SetText(n + 1, 0, "(MACHINE)");
        // The distance to go only exists where programs run.
        const bool runMode = GetMode() == MODE_MEM || GetMode() == MODE_MDI;
        grid.SetText(n + 1, 1, runMode ? "(DIST TO GO)" : "");
        for (int axis = 0; axis < n; ++axis) {
            grid.SetText(n + 2 + axis, 0, text(kMachineText, axis));
            grid.SetText(n + 2 + axis, 1, runMode ? text(kDistanceText, axis) : "");
        }
        break;
    }
    default: break;
    }
}

void CEmulScrnPos::SetTextIfChanged(EmulGrid& grid, int row, int col, const std::string& text) {
    if (grid.Text(row, col) != text) grid.SetText(row, col, text);
}

void CEmulScrnPos::Update(ControlContext* ctx) {
    CEmulScrn::Update(ctx);
    if (!m_pView || !ctx) return;
    EmulGrid& info = m_pView->Grid(CTRL_INFO);
    const double feed = feed_with_override(ctx, commanded_feed(ctx));
    if (feed != m_cachedReals[0]) {
        m_cachedReals[0] = feed;
        info.SetText(0, 1, formatted("%.2f", feed));
    }
    const int parts = ctx->partsCount.load();
    if (parts != m_cachedInt) {
        m_cachedInt = parts;
        info.SetText(0, 3, std::to_string(parts));
    }
    UpdateTimes(ctx);
}

void CEmulScrnPos::UpdateTimes(ControlContext* ctx) {
    // The emulation's own MDI blocks run as plain lines, without the
    // kernel's MDI flag: neither counts as program time.
    if (!ctx->HasRunFlags(RUN_RUNNING) || ctx->HasRunFlags(RUN_MDI) || m_pDoc.m_bMdiRun) return;
    EmulGrid& keyIn = m_pView->Grid(CTRL_KEYIN);
    const uint64_t now = m_pView->NowMs();
    SetTextIfChanged(keyIn, 0, 1, run_time_text(seconds_since_tick_origin(now, ctx->runStartTime.load())));
    SetTextIfChanged(keyIn, 0, 3, cycle_time_text(seconds_since_tick_origin(now, ctx->lastPartEnd.load())));
}

void CEmulScrnPos::OnSoftKey(int index) {
    const int level = GetSoftKeyLevel();
    int chapter = GetChapter(), newLevel = level;
    if (level == 0 && index >= 1 && index <= 3)
        chapter = index - 1;
    else if (level == 0 && index == 5)
        newLevel = 1;
    else if (level == 1 && index == 0)
        newLevel = 0;
    // PRESET, ORIGIN, PTSPRE and RUNPRE have no function.
    if (chapter == GetChapter() && newLevel == level) return;
    m_pDoc.m_nChapter[SCREEN_POSITION] = chapter;
    m_pDoc.m_nSoftKeyLevel = newLevel;
    Activate();
}

}  // namespace emul

/*
 * Checks the machine info panel from its text formatting up to its menu. The first tests call the
 * formatting functions directly. The fixture then joins a control context, a registry and a view,
 * and drives the view either through the registry's update or by calling a notification itself.
 * Drawing is queued, so the tests process events before they read a cell or a program line. The
 * last test follows the bar's menu commands to a recording frame.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <memory>

#include "control/kernel/machine/control.h"
#include "control/kernel/parse/program_text.h"
#include "control/panels/machine_info/machine_info_text.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "control/panels/observers/info_manager.h"
#include "control/panels/tests/message_recorder.h"
#include "control/panels/tests/temp_folder.h"
#include "control/services/common/string_table.h"
#include "control/services/language/language_file.h"
#include "platform/profile/profile.h"

namespace {

// The line index counts from 0, so index 0 of 25 reads "1 of 25", while index 1 of 1 is past the
// end and is held at the last line. The metric diameter is 0.25 * 25.4 = 6.35. The 20-digit sample
// is cut after 16 characters, and the tab in the program line becomes a space.
TEST(MachineInfoText, CellTextsFollowTheirFormats) {
    EXPECT_EQ(tool_text(3), "03");
    EXPECT_EQ(diameter_text(0.25, false), "0.25");
    EXPECT_EQ(diameter_text(0.25, true), "6.35");
    EXPECT_EQ(pass_text(1, true), "*001");
    EXPECT_EQ(pass_text(12, false), "012");
    EXPECT_EQ(block_text(0, 25), "1 of 25");
    EXPECT_EQ(block_text(1, 1), "1 of 1") << "an ended one-line run shows its line";
    EXPECT_EQ(parts_text(0), " ");
    EXPECT_EQ(parts_text(4), "4");
    EXPECT_EQ(feed_text(12.5, 0, "*RAPID*"), "12.50  ");
    EXPECT_EQ(feed_text(12.5, 1, "*RAPID*"), "*RAPID*");
    EXPECT_EQ(spindle_text(1200), "1200.0");
    EXPECT_EQ(coord_text(0, "Work"), "Work");
    EXPECT_EQ(coord_text(1, "Work"), "G54");
    EXPECT_EQ(cell_text("12345678901234567890"), "1234567890123456");
    EXPECT_EQ(program_line_text(0, "G1\tX1"), "    1 G1 X1");
}

// Times are in seconds. The part time counts minutes without rolling over into hours, so 6000
// gives 100:00, while the total splits 7322 into 2 * 3600 + 2 * 60 + 2.
TEST(MachineInfoText, TimeRowShowsTheTotalOnlyAfterTheFirstPart) {
    EXPECT_EQ(time_text(75, 75, 0, "Part Time", "Total Time"), "Part Time 01:15");
    EXPECT_EQ(time_text(6000, 7322, 1, "Part Time", "Total Time"), "Part Time 100:00 : Total Time 02:02:02");
}

// With three labels given, index 3 takes the message and index 4 begins again at the first label.
TEST(MachineInfoText, MissingLabelsShowTheMessageAndStartAgain) {
    const auto full = split_info_labels("Tool,TDiam,Feed,Spindle,Pass,Coord,Block,Parts");
    EXPECT_EQ(full[7], "Parts");
    const auto shortList = split_info_labels("A,B,C");
    EXPECT_EQ(shortList[2], "C");
    EXPECT_EQ(shortList[3], kInvalidLabels);
    EXPECT_EQ(shortList[4], "A");
}

class MachineInfoViewTest : public ::testing::Test {
protected:
    // Reported feeds and speeds are capped at these maxima, so they must lie above the values used
    // below. AddDisplay comes last because it calls Attach at once.
    void SetUp() override {
        ctx.maxFeed = 100;
        ctx.maxSpindleSpeed = 5000;
        ctx.program = &program;
        view.SetContext(&ctx);
        view.SetObservers(&observers);
        view.resize(240, 180);
        observers.AddDisplay(&ctx, &view);
    }
    void Update() {
        observers.Update(&ctx);
        QApplication::processEvents();
    }
    ControlContext ctx;
    ProgramText program;
    CInfoManager observers;
    // Declared last and so destroyed first, while the context, program and registry it was given
    // still exist.
    CMachineInfoView view;
};

TEST_F(MachineInfoViewTest, TheSameFeedTwiceRepaintsItsCellOnce) {
    ctx.linearFeed = 20;
    Update();
    EXPECT_EQ(view.Cell(CELL_FEED), "20.00  ");
    // This call bypasses the registry, which would have dropped an equal feed itself, so the
    // single repaint shows that the view compares too.
    view.OnFeedChanged(20, 0);
    QApplication::processEvents();
    EXPECT_EQ(view.CellRepaints(CELL_FEED), 1);
    EXPECT_EQ(view.Cell(CELL_COORD), "Work");
    EXPECT_EQ(view.Label(CELL_BLOCK), "Block");
}

TEST_F(MachineInfoViewTest, ARunShowsTheProgramLinesAroundTheCurrentOne) {
    program.lineCount = 1;  // no text server: lines read empty
    observers.SetMode(&ctx, INFO_MODE_RUN);
    ctx.runFlags = RUN_RUNNING;
    Update();
    EXPECT_EQ(view.Cell(CELL_BLOCK), "1 of 1");
    const auto lines = view.ProgramLines();
    EXPECT_EQ(lines[0], "") << "nothing above the first line";
    EXPECT_EQ(lines[1], "    1 ");
    ctx.runFlags = 0;
    // The registry would send nothing here, since line and count are unchanged. The direct call
    // repeats them, so it is the cleared run flag that empties the lines.
    view.OnBlockChanged(0, 1);
    QApplication::processEvents();
    EXPECT_EQ(view.ProgramLines()[1], "") << "no run, no lines";
}

// The letters fill a row (the font's line is the unit height + 2), and a
// label or value too wide for its box is drawn small enough to fit it, in
// the view's usual size and in its smallest.
TEST_F(MachineInfoViewTest, TheFontFillsTheRowsAndTheTextsFitTheirBoxes) {
    view.show();
    for (const QSize size : {QSize(300, 180), view.minimumSize()}) {
        SCOPED_TRACE(size.height());
        view.resize(size);
        QApplication::processEvents();
        const int unit = view.UnitHeight();
        const QFontMetrics metrics(view.RowFont());
        EXPECT_LE(metrics.height(), unit + 2);
        EXPECT_GE(metrics.height(), unit);
        EXPECT_LE(metrics.tightBoundingRect("Spindle Tg").height(), view.CellRect(0).height());
        for (int cell = 0; cell < kInfoCells; ++cell) {
            const auto [label, value] = view.CellBoxes(cell);
            for (const auto& [box, text] :
                 {std::pair{label, QString::fromStdString(view.Label(cell))}, std::pair{value, QString("12 of 250")}})
                EXPECT_LE(QFontMetrics(view.FittedFont(box, text)).horizontalAdvance(text), box.width())
                    << text.toStdString();
        }
    }
}

// Each cell, the time row and the program lines explain themselves through
// their own command; the gaps between the rows through the view's.
TEST_F(MachineInfoViewTest, ToolHitTestNamesTheCommandUnderThePointer) {
    // QRect::bottom() is the last pixel inside the row, so one more lies in the gap below it.
    std::vector<std::pair<QPoint, unsigned>> cases = {
        {view.GetRowRect(2).center(), 32844},
        {view.GetRowRect(3).center(), 32842},
        {QPoint(5, view.GetRowRect(0).bottom() + 1), 32850},
    };
    // Indexed by cell and not in numeric order: cell 5 has 32843, and cells 6 and 7 continue with
    // 32840 and 32841.
    const unsigned cellCommands[] = {32835, 32836, 32837, 32838, 32839, 32843, 32840, 32841};
    for (int cell = 0; cell < kInfoCells; ++cell) cases.push_back({view.CellRect(cell).center(), cellCommands[cell]});
    for (const auto& [point, command] : cases) {
        SCOPED_TRACE(command);
        QRect area;
        EXPECT_EQ(view.ToolHitTest(point, &area), command);
        EXPECT_TRUE(area.contains(point));
        const std::string prompt = shell::res_string_raw(command);
        const size_t newline = prompt.find('\n');
        EXPECT_TRUE(newline != std::string::npos && newline > 0) << "a prompt and a tip: " << prompt;
    }
}

// The right-button menu is translated in its own section and its items
// reach the main window, not the view.
TEST(MachineInfoMenu, ItemsAreTranslatedAndGoToTheMainWindow) {
    panels_testing::TempFolder program;
    program.write("Language.INI", "[General]\r\nApplicationLanguage=DEU\r\n");
    program.write("MIVO.DEU", "[MachineInfoMenu]\r\n&Hide=&Ausblenden\r\n");
    // Cleared after the files are written, so that init_language reads them and not older cached
    // entries.
    platform::profile_cache_clear();
    ASSERT_EQ(shell::init_language(program.folder() + "MIVO"), 1);
    panels_testing::CommandRecordingFrame frame;
    ControlContext ctx;
    auto* bar = new CMachineInfoBar(&frame);
    ASSERT_EQ(bar->CreateView(&ctx, nullptr), 1);
    std::unique_ptr<QMenu> menu(bar->View()->MakeContextMenu());
    // Read before the loop below, since trigger() flips a checkable action.
    EXPECT_EQ(menu->actions().at(1)->isChecked(), bar->IsDocked());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        action->trigger();
    }
    QApplication::processEvents();
    // The section has no entry for &Dockable, so that text stays as it is.
    EXPECT_EQ(texts, (QStringList{"&Ausblenden", "&Dockable"}));
    EXPECT_EQ(frame.commands, (std::vector<unsigned>{32874, 32885}));
    shell::reset_language();
}

}  // namespace

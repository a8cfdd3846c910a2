#include <gtest/gtest.h>

#include <QApplication>

#include "control/kernel/core/control_context.h"
#include "control/kernel/parse/program_text.h"
#include "control/panels/machine_info/machine_info_text.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "control/panels/observers/info_manager.h"

namespace {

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

TEST(MachineInfoText, TimeRowShowsTheTotalOnlyAfterTheFirstPart) {
    EXPECT_EQ(time_text(75, 75, 0, "Part Time", "Total Time"), "Part Time 01:15");
    EXPECT_EQ(time_text(6000, 7322, 1, "Part Time", "Total Time"), "Part Time 100:00 : Total Time 02:02:02");
}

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
    CMachineInfoView view;
};

TEST_F(MachineInfoViewTest, TheSameFeedTwiceRepaintsItsCellOnce) {
    ctx.linearFeed = 20;
    Update();
    EXPECT_EQ(view.Cell(CELL_FEED), "20.00  ");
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
    view.OnBlockChanged(0, 1);
    QApplication::processEvents();
    EXPECT_EQ(view.ProgramLines()[1], "") << "no run, no lines";
}

}  // namespace

// The POSITION screen: chapters and their rows, the distance to go by mode,
// feed, part count and times from the context with the pane's clock set,
// and the keys that must change nothing.

#include <gtest/gtest.h>

#include "control/emulation/ui/emul_scrn_pos.h"
#include "control/emulation/ui/tests/emul_screen_fixture.h"
#include "platform/time/clock.h"

namespace {

using namespace emul;

class EmulPosition : public emul_test::ScreenFixture {
protected:
    void ShowAll(int mode, int axes) {
        savedAxes = ctx->axisCount.load();
        ctx->axisCount = static_cast<uint8_t>(axes);
        OpenOn(SCREEN_POSITION, mode);
        ctx->axisCount = savedAxes;
        Soft(3);
    }
    std::string Info(int col) { return Grid(CTRL_INFO).Text(0, col); }
    std::string Times(int col) { return Grid(CTRL_KEYIN).Text(0, col); }
    uint8_t savedAxes = 3;
};

TEST_F(EmulPosition, ChaptersAndTheirRows) {
    OpenOn(SCREEN_POSITION, MODE_JOG);
    doc->OnPositionsText(std::string(256, '\0').c_str());
    Soft(1);
    EXPECT_EQ(Grid(CTRL_TITLE).Text(0, 0), "ACTUAL POSITION  (ABSOLUTE)");
    EXPECT_EQ(Data().Rows(), 3);
    EXPECT_EQ(Data().Cols(), 1);
    EXPECT_EQ(SelectedSoftKey(), 1);
    Soft(2);
    EXPECT_EQ(Grid(CTRL_TITLE).Text(0, 0), "ACTUAL POSITION  (RELATIVE)");
    EXPECT_EQ(SelectedSoftKey(), 2);
    EXPECT_EQ((std::vector<std::string>{SoftKeyText(1), SoftKeyText(2), SoftKeyText(3), SoftKeyText(5)}),
              (std::vector<std::string>{"ABS", "REL", "ALL", "(OPRT)"}));
    // The chapter survives the screen object.
    Key(1147);
    Key(1146);
    EXPECT_EQ(Grid(CTRL_TITLE).Text(0, 0), "ACTUAL POSITION  (RELATIVE)");
}

struct AllCase {
    int mode;
    bool distanceToGo;
};

class EmulPositionAll : public EmulPosition, public ::testing::WithParamInterface<AllCase> {};

TEST_P(EmulPositionAll, TwoAxesGiveSixRowsAndDistanceToGoOnlyWherePrograms) {
    ShowAll(GetParam().mode, 2);
    char block[256] = {};
    const char* texts[4] = {"X\t1.0000", "X\t2.0000", "X\t3.0000", "X\t4.0000"};
    for (int kind = 0; kind < 4; ++kind) std::snprintf(block + kind * 16, 16, "%s", texts[kind]);
    doc->OnPositionsText(block);
    EXPECT_EQ(Grid(CTRL_TITLE).Text(0, 0), "ACTUAL POSITION");
    ASSERT_EQ(Data().Rows(), 6);
    ASSERT_EQ(Data().Cols(), 2);
    EXPECT_EQ(Data().Text(0, 0), "(RELATIVE)");
    EXPECT_EQ(Data().Text(0, 1), "(ABSOLUTE)");
    EXPECT_EQ(Data().Text(1, 0), "X\t2.0000");
    EXPECT_EQ(Data().Text(1, 1), "X\t1.0000");
    EXPECT_EQ(Data().Text(3, 0), "(MACHINE)");
    EXPECT_EQ(Data().Text(4, 0), "X\t3.0000");
    EXPECT_EQ(Data().Text(3, 1), GetParam().distanceToGo ? "(DIST TO GO)" : "");
    EXPECT_EQ(Data().Text(4, 1), GetParam().distanceToGo ? "X\t4.0000" : "");
}

INSTANTIATE_TEST_SUITE_P(Modes, EmulPositionAll,
                         ::testing::Values(AllCase{MODE_MEM, true}, AllCase{MODE_MDI, true}, AllCase{MODE_JOG, false},
                                           AllCase{MODE_EDIT, false}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST_F(EmulPosition, RowsFitTheirColumns) {
    OpenOn(SCREEN_POSITION, MODE_JOG);
    Soft(1);
    // A pane 200 wide whose data grid is placed 400 high: 3000 by 6000 twips.
    const int fixed = pane.InitialRect(CTRL_DATA).height + pane.InitialRect(CTRL_EDITOR).height;
    pane.SetSize(200, pane.InitialHeight() + 400 - fixed);
    doc->Screen()->Layout();
    ASSERT_EQ(Data().ClientHeight(), 6000);
    // 6000 / 3 rows would be 2000 high: cut to 3000 / 8.
    EXPECT_EQ(Data().ColWidth(0), 3000);
    EXPECT_FLOAT_EQ(Data().FontSize(), static_cast<float>(375 / 24));
}

// The PROGRAM screen gives the feed line no height; back on this screen
// its one row must fill the line again, not keep that height.
TEST_F(EmulPosition, TheFeedLineShowsAgainAfterAScreenWithoutIt) {
    OpenOn(SCREEN_PROGRAM, MODE_JOG);
    ASSERT_EQ(Grid(CTRL_INFO).ClientHeight(), 0);
    Key(1146);  // POS
    ASSERT_EQ(doc->m_nScreen, SCREEN_POSITION);
    EXPECT_GT(Grid(CTRL_INFO).ClientHeight(), 0);
    EXPECT_EQ(Grid(CTRL_INFO).RowHeight(0), Grid(CTRL_INFO).ClientHeight());
    EXPECT_EQ(Info(0), "ACT.F");
}

TEST_F(EmulPosition, FeedPartsAndTimesFollowTheRun) {
    OpenOn(SCREEN_POSITION, MODE_MEM);
    EXPECT_EQ(Info(0), "ACT.F");
    EXPECT_EQ(Info(2), "PART COUNT");
    EXPECT_EQ(Times(0), "RUN TIME");
    EXPECT_EQ(Times(2), "CYCLE TIME");
    const int32_t origin = 1000;
    ctx->runStartTime = origin;
    ctx->lastPartEnd = origin;
    ctx->partsCount = 7;
    ctx->linearFeed = 10.0;
    ctx->feedOverride = 0.5;
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    pane.SetNowMs((origin + 75 * 60) * 1000ull);
    doc->Screen()->Update(ctx);
    EXPECT_EQ(Times(1), " 1H 15M  0S");
    EXPECT_EQ(Times(3), "0H 75M  0S");
    EXPECT_EQ(Info(1), "5.00");
    EXPECT_EQ(Info(3), "7");

    // Paused: no feed, the times go on.
    ctl_set_run_flags(ctx, RUN_PAUSED, 1);
    pane.SetNowMs((origin + 75 * 60 + 5) * 1000ull);
    doc->Screen()->Update(ctx);
    EXPECT_EQ(Info(1), "0.00");
    EXPECT_EQ(Times(1), " 1H 15M  5S");

    // An MDI run does not count.
    ctl_set_run_flags(ctx, RUN_PAUSED, 0);
    ctl_set_run_flags(ctx, RUN_MDI, 1);
    pane.SetNowMs((origin + 80 * 60) * 1000ull);
    doc->Screen()->Update(ctx);
    EXPECT_EQ(Times(1), " 1H 15M  5S");
    // Nor does a run of the emulation's MDI blocks.
    ctl_set_run_flags(ctx, RUN_MDI, 0);
    doc->m_bMdiRun = 1;
    pane.SetNowMs((origin + 81 * 60) * 1000ull);
    doc->Screen()->Update(ctx);
    EXPECT_EQ(Times(1), " 1H 15M  5S");
    doc->m_bMdiRun = 0;
    ctl_set_run_flags(ctx, RUN_RUNNING, 0);
    doc->Screen()->Update(ctx);
    EXPECT_EQ(Info(1), "0.00");
}

TEST_F(EmulPosition, TimesHoldOverTheTickWrap) {
    // The kernel stamps a run's start and a part's end in seconds of its
    // 32-bit tick; the pane reads the full clock. Both read one clock here.
    struct WrapCase {
        const char* name;
        uint64_t startMs;
    };
    constexpr uint64_t kWrap = 1ull << 32;
    const WrapCase cases[] = {{"uptime past one wrap", kWrap + 5'000'000},
                              {"wrap during the run", kWrap - 30'000},
                              {"uptime past three wraps", 3 * kWrap + 123'456}};
    OpenOn(SCREEN_POSITION, MODE_MEM);
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    for (const WrapCase& c : cases) {
        platform::ManualClock clock(c.startMs, false);
        platform::ScopedClock use(clock);
        ctl_restart_part_clock(ctx, static_cast<int32_t>(platform::tick_count() / 1000));
        clock.advance(75 * 60 * 1000);
        pane.SetNowMs(platform::now_ms());
        doc->Screen()->Update(ctx);
        EXPECT_EQ(Times(1), " 1H 15M  0S") << c.name;
        EXPECT_EQ(Times(3), "0H 75M  0S") << c.name;
    }
    // A part counted just after the pane read the clock shows no time yet.
    pane.SetNowMs(10'000'000);
    ctl_restart_part_clock(ctx, 10'001);
    doc->Screen()->Update(ctx);
    EXPECT_EQ(Times(3), "0H  0M  0S");
}

TEST_F(EmulPosition, OperationKeysAndTypingChangeNothing) {
    OpenOn(SCREEN_POSITION, MODE_JOG);
    Soft(2);
    Soft(4);
    EXPECT_EQ(doc->m_nChapter[SCREEN_POSITION], 1);
    Soft(5);
    EXPECT_EQ(doc->m_nSoftKeyLevel, 1);
    EXPECT_EQ((std::vector<std::string>{SoftKeyText(1), SoftKeyText(2), SoftKeyText(4), SoftKeyText(5)}),
              (std::vector<std::string>{"PRESET", "ORIGIN", "PTSPRE", "RUNPRE"}));
    for (int key = 1; key <= 6; ++key) Soft(key);
    EXPECT_EQ(doc->m_nSoftKeyLevel, 1);
    EXPECT_EQ(doc->m_nChapter[SCREEN_POSITION], 1);
    Type("5");
    EXPECT_EQ(doc->m_strKeyIn, "");
    EXPECT_EQ(Times(0), "RUN TIME");
    Soft(0);
    EXPECT_EQ(doc->m_nSoftKeyLevel, 0);
}

}  // namespace

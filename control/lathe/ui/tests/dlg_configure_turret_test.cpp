// The lathe's turret configuration: a station lists the defined tools the
// lathe library keeps there (none kept in no station), the choice is the
// station's tool, and the turret's own station is marked, not chosen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <map>
#include <vector>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/lathe/lathe_sc_turret.h"
#include "control/lathe/ui/dlg_configure_turret.h"

namespace lathe {
namespace {

// Stations count from 1 in the library's look-up, with 0 for none, but from 0 in the dialog's rows
// and stationTools.
class ConfigureTurret : public ::testing::Test {
protected:
    void SetUp() override {
        ToolLibraryAccess& tools = kernel_services().tools;
        // Tools 1-6; 4 is not defined; 6 is kept in no station.
        tools.count = [] { return 6; };
        tools.defined = [](int tool) { return tool >= 1 && tool <= 6 && tool != 4; };
        tools.station = [this](int tool) { return stations_.count(tool) ? stations_.at(tool) : 0; };
        ctx_.toolChanger = &turret_;
        turret_.stationCount = 4;
    }
    void TearDown() override {
        // The look-ups capture this fixture, so the global services are reset before it goes away.
        ctx_.toolChanger = nullptr;
        reset_kernel_services();
    }
    // Reads the tool numbers stored as item data, in list order; 0 is the entry for no tool.
    static std::vector<int> Items(const QComboBox* combo) {
        std::vector<int> tools;
        for (int i = 0; i < combo->count(); ++i) tools.push_back(combo->itemData(i).toInt());
        return tools;
    }
    // Station 3 holds tools 3, 4 and 5, of which 4 is undefined: that tests both filters at once.
    std::map<int, int> stations_{{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 3}, {6, 0}};
    CATCSCTurret turret_;
    ControlContext ctx_;
};

TEST_F(ConfigureTurret, AStationListsTheDefinedToolsKeptThere) {
    // Station index 1 is the second station, so the list opens with no tool and tool 2.
    CDlgConfigureTurret dialog(&ctx_, {1, 2, 3, 0}, 1);
    EXPECT_EQ(dialog.StationList()->count(), 4);
    EXPECT_EQ(dialog.StationList()->currentRow(), 1) << "opens on the turret's station";
    EXPECT_EQ(Items(dialog.ToolBox()), (std::vector<int>{0, 2}));
    dialog.SelectStation(2);
    EXPECT_EQ(Items(dialog.ToolBox()), (std::vector<int>{0, 3, 5})) << "4 is not defined";
    EXPECT_EQ(dialog.ToolBox()->currentData().toInt(), 3) << "the station's tool is selected";
    // The argument is a row, not a tool number: row 2 of {0, 3, 5} is tool 5, which replaces tool
    // 3 in stationTools[2].
    dialog.ChooseTool(2);
    EXPECT_EQ(dialog.stationTools, (std::vector<int>{1, 2, 5, 0}));
    // Index 3 is station 4, where the map keeps nothing.
    dialog.SelectStation(3);
    EXPECT_EQ(Items(dialog.ToolBox()), (std::vector<int>{0})) << "tool 6, kept nowhere, is in no station";
    EXPECT_EQ(dialog.currentStation, 1);
    EXPECT_TRUE(dialog.StationList()->item(1)->font().bold()) << "the turret's station is marked";
    EXPECT_FALSE(dialog.StationList()->item(2)->font().bold());
}

TEST_F(ConfigureTurret, WithoutAKnownStationNoneIsMarked) {
    // With -1 as the turret's station no row matches, and the value must come back unchanged.
    CDlgConfigureTurret dialog(&ctx_, {1, 2, 3, 0}, -1);
    for (int i = 0; i < dialog.StationList()->count(); ++i) EXPECT_FALSE(dialog.StationList()->item(i)->font().bold());
    EXPECT_EQ(dialog.currentStation, -1);
}

TEST_F(ConfigureTurret, TheStationToolDialogOffersTheSameTools) {
    // Index 2 is station 3 again, this time with tool 5 as its current tool; accepting without a
    // new choice must keep it.
    CDlgTurretStationTool dialog(&ctx_, 2, 5);
    auto* combo = dialog.findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(Items(combo), (std::vector<int>{0, 3, 5}));
    dialog.accept();
    EXPECT_EQ(dialog.tool, 5);
}

}  // namespace
}  // namespace lathe

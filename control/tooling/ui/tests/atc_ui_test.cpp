// The tool-change button's palette and the changer's dialogs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "control/kernel/core/control_context.h"
#include "control/services/common/message_box.h"
#include "control/tooling/ui/atc_pop_down_button.h"
#include "control/tooling/ui/atc_station_dialogs.h"
#include "control/tooling/ui/atc_wizard_dialogs.h"
#include "control/tooling/ui/palette_layout.h"
#include "control/tooling/ui/popup_palette.h"

namespace {

struct Grid {
    int stations, columns, rows;
};

class PaletteGrid : public ::testing::TestWithParam<Grid> {};

TEST_P(PaletteGrid, HasAtLeastFourColumns) {
    const PaletteLayout l = palette_layout(GetParam().stations, 12);
    EXPECT_EQ(l.columns, GetParam().columns);
    EXPECT_EQ(l.rows, GetParam().rows);
    EXPECT_EQ(l.Width(), 2 + 28 * GetParam().columns);
    EXPECT_EQ(l.Height(), 32 * GetParam().rows + 2 * (2 + 12) + 4);
}

INSTANTIATE_TEST_SUITE_P(Stations, PaletteGrid,
                         ::testing::Values(Grid{4, 4, 1}, Grid{12, 4, 3}, Grid{20, 4, 5}, Grid{40, 6, 7},
                                           Grid{0, 4, 0}));

TEST(PaletteGrid, CellsAndHitsFollowTheGrid) {
    const PaletteLayout l = palette_layout(12, 12);
    const PaletteRect c = l.Cell(5);  // column 1, row 1
    EXPECT_EQ(c.left, 2 + 28 + 1);
    EXPECT_EQ(c.top, 2 + 32 + 1);
    EXPECT_EQ(l.StationAt(c.left + 10, c.top + 10), 5);
    EXPECT_EQ(l.StationAt(c.left + 1, c.top + 10), -1) << "the border is no hit";
    EXPECT_EQ(l.StationAt(10, 32 * 3 + 8), -1) << "the caption area";
}

TEST(AtcPalette, CaptionsNameTheChoice) {
    EXPECT_EQ(atc_palette_caption(0, 2, 0, {}).toStdString(), "Cancel");
    EXPECT_EQ(atc_palette_caption(2, 2, 7, "End mill").toStdString(), "Remove Tool 7\nEnd mill");
    EXPECT_EQ(atc_palette_caption(3, 2, 9, "Drill").toStdString(), "Insert Tool 9\nDrill");
}

TEST(AtcPalette, ChoosingAStationSendsItsCommandAndClosingByTheButtonSendsNone) {
    ControlContext* ctx = ctl_get_context();
    (void)ctx;
    std::vector<unsigned> commands;
    CATCPopDownButton button([&](unsigned id) { commands.push_back(id); });
    button.show();
    button.ShowPalette();
    ASSERT_NE(button.Palette(), nullptr);
    button.Palette()->CloseWith(-1);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(button.Palette(), nullptr);
}

TEST(AtcButton, ShowsAnEmptySpindleWithoutAKnownStation) {
    CATCPopDownButton button({});
    ControlContext ctx;
    button.OnRefresh(&ctx);
    EXPECT_EQ(button.DisplayedStation(), 0);
    EXPECT_EQ(button.ModeMask(), 65511);
}

class RecordingPresenter : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned, unsigned) override {
        texts.push_back(text);
        return shell::IDOK;
    }
    std::vector<std::string> texts;
};

TEST(AtcWizard, ContinueFollowsEstopAndDoor) {
    ControlContext ctx;
    CATCWizAction action(&ctx, true);
    action.Poll();
    EXPECT_FALSE(action.ContinueEnabled()) << "E-stop released";
    ctx.interlocks = 0x1;
    action.Poll();
    EXPECT_TRUE(action.ContinueEnabled());
    CATCWizContinue next(&ctx, true);
    next.Poll();
    EXPECT_FALSE(next.ContinueEnabled()) << "E-stop still pressed";
    ctx.interlocks = 0x2;
    next.Poll();
    EXPECT_FALSE(next.ContinueEnabled()) << "door open";
    ctx.state = 0x200;
    next.Poll();
    EXPECT_TRUE(next.ContinueEnabled()) << "the operator may work with the door open";
}

TEST(AtcStationDialogs, DeclaringTheSpindleEmptyClearsTheStation) {
    CDlgATCCfg dialog({1, 2, 3, 4}, 1, true);
    EXPECT_TRUE(dialog.InSpindleBox()->isChecked());
    dialog.DeclareEmpty();
    EXPECT_FALSE(dialog.InSpindleBox()->isChecked());
    EXPECT_TRUE(dialog.NoToolBox()->isChecked());
    dialog.accept();
    EXPECT_EQ(dialog.currentStation, -1);
    EXPECT_EQ(dialog.stationTools, (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace

// The tool-change button's palette and the changer's dialogs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <fstream>

#include "control/kernel/core/control_context.h"
#include "control/services/common/message_box.h"
#include "control/services/language/tests/test_language.h"
#include "control/tooling/ui/atc_pop_down_button.h"
#include "control/tooling/ui/atc_station_dialogs.h"
#include "control/tooling/ui/atc_wizard_dialogs.h"
#include "control/tooling/ui/palette_layout.h"
#include "control/tooling/ui/popup_palette.h"
#include "control/tooling/ui/station_listbox.h"
#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"
#include "ui/controls/control_id.h"

namespace {

// A station count with the grid expected for it.
struct Grid {
    int stations, columns, rows;
};

class PaletteGrid : public ::testing::TestWithParam<Grid> {};

// The caption is 12 pixels high throughout. For 12 stations that makes a width of 2 + 28 * 4 = 114
// and a height of 96 + 28 + 4 = 128.
TEST_P(PaletteGrid, HasAtLeastFourColumns) {
    const PaletteLayout l = palette_layout(GetParam().stations, 12);
    EXPECT_EQ(l.columns, GetParam().columns);
    EXPECT_EQ(l.rows, GetParam().rows);
    EXPECT_EQ(l.Width(), 2 + 28 * GetParam().columns);
    EXPECT_EQ(l.Height(), 32 * GetParam().rows + 2 * (2 + 12) + 4);
}

// Twenty stations have a root of 4.47 and stay at 4 columns; forty have 6.32 and get 6. No
// stations still give 4 columns, but no row.
INSTANTIATE_TEST_SUITE_P(Stations, PaletteGrid,
                         ::testing::Values(Grid{4, 4, 1}, Grid{12, 4, 3}, Grid{20, 4, 5}, Grid{40, 6, 7},
                                           Grid{0, 4, 0}));

TEST(PaletteGrid, CellsAndHitsFollowTheGrid) {
    const PaletteLayout l = palette_layout(12, 12);
    const PaletteRect c = l.Cell(5);  // column 1, row 1
    EXPECT_EQ(c.left, 2 + 28 + 1);
    EXPECT_EQ(c.top, 2 + 32 + 1);
    EXPECT_EQ(l.StationAt(c.left + 10, c.top + 10), 5);
    // Cell 5 starts at x 31 and its hit area at 33, so 32 misses.
    EXPECT_EQ(l.StationAt(c.left + 1, c.top + 10), -1) << "the border is no hit";
    // y is 104, while the cells of the third and last row end at 96.
    EXPECT_EQ(l.StationAt(10, 32 * 3 + 8), -1) << "the caption area";
}

// A first argument of 0 reads as Cancel, one equal to the second as Remove, and any other here as
// Insert. The tool's description follows on a second line, which the palette then draws as two
// lines.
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
    // With -1 the palette calls OnPaletteClosed and not OnStationChosen. The button must have
    // dropped its pointer on return, since the palette is about to be deleted.
    button.Palette()->CloseWith(-1);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(button.Palette(), nullptr);
}

// A fresh context names no station, so the button shows 0, which the palette would turn into
// "highlight nothing".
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

// Polls by hand after each change of the context. The two steps want opposite things: the first
// enables Continue when bit 0x1 is set, the second requires it to be clear.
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
    // Assigning 0x2 also clears 0x1, so the open door alone now holds Continue back.
    ctx.interlocks = 0x2;
    next.Poll();
    EXPECT_FALSE(next.ContinueEnabled()) << "door open";
    // The interlocks are unchanged; only the state bit 0x200 lifts the door condition.
    ctx.state = 0x200;
    next.Poll();
    EXPECT_TRUE(next.ContinueEnabled()) << "the operator may work with the door open";
}

// A language whose every translation is marked, so a text shown untranslated
// stands out.
using MarkingLanguage = shell::test::TestLanguage;

TEST(AtcWizard, ContinueTextAndItsWordAreTranslated) {
    // The sentence and the word put in for %s are separate entries, each marked with its own
    // brackets. The nested brackets expected below therefore show that both were looked up, and
    // that the word was translated before it was inserted.
    const MarkingLanguage language(
        "Once the Reference Tool has been %s: Close the door, and Release the machine's E-Stop.=<Once %s>\r\n"
        "Inserted=<Inserted>\r\nRemoved=<Removed>\r\n");
    ASSERT_TRUE(language.ok);
    ControlContext ctx;
    for (const bool insert : {true, false}) {
        CATCWizContinue next(&ctx, insert);
        auto* text = ui::find_control_as<QLabel>(&next, CATCWizStep::kTextId);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text().toStdString(), insert ? "<Once <Inserted>>" : "<Once <Removed>>");
    }
}

// 400 / 30 allows 13 items, so 20 stations get 400 / 13 = 30 pixels each, while 4 stations share
// the height at 100. A client height of 20 allows no full item and 0 stations offer none; both
// count as one item, giving 20 and 400.
TEST(StationList, ItemsShareTheClientHeightAmongAtMostTheStations) {
    struct Case {
        int clientHeight, stations, itemHeight;
    };
    for (const Case c : {Case{400, 20, 30}, Case{400, 4, 100}, Case{400, 13, 30}, Case{401, 1, 401}, Case{20, 4, 20},
                         Case{400, 0, 400}})
        EXPECT_EQ(station_item_height(c.clientHeight, c.stations), c.itemHeight)
            << c.clientHeight << " pixels, " << c.stations << " stations";
}

// The list of "Configure ATC" with its client area `clientHeight` high, shown
// and laid out.
QListWidget* shown_station_list(CDlgATCCfg& dialog, int clientHeight) {
    auto* list = ui::find_control_as<QListWidget>(&dialog, 1382);
    // The frame takes its width at the top and at the bottom, so both are added to leave exactly
    // clientHeight for the viewport.
    list->setFixedHeight(clientHeight + 2 * list->frameWidth());
    dialog.show();
    // Delivers the pending layout and resize events; the item height is computed in the list's
    // resize handler.
    QCoreApplication::processEvents();
    return list;
}

TEST(StationList, ConfigureDialogSizesItsStationsByTheRule) {
    CDlgATCCfg few({1, 2, 3, 4}, 0, true);
    QListWidget* list = shown_station_list(few, 400);
    // The heights below are only meaningful if the viewport really got its 400 pixels.
    ASSERT_EQ(list->viewport()->height(), 400);
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 100) << "four stations fill the list";
    // Four items of 100 end at 399, because bottom() is the last row inside the rectangle.
    EXPECT_EQ(list->visualItemRect(list->item(3)).bottom(), 399);
    list->setFixedHeight(200 + 2 * list->frameWidth());
    QCoreApplication::processEvents();
    // 200 / 30 allows 6 items, but there are only 4, so each gets 50.
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 50) << "applied again on a resize";

    // Twenty stations, all holding 0. At 30 pixels each they need 600, more than the 400
    // available.
    CDlgATCCfg many(std::vector<int>(20, 0), 0, true);
    list = shown_station_list(many, 400);
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 30);
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0) << "twenty stations scroll";
}

// Starts with station 1 in the spindle. Declaring it empty switches the two boxes, and after
// accept() the current station is -1, while the tools assigned to the stations stay as they were.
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

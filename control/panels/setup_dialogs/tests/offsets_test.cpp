// Tool offsets: the MM view multiplies by 25.4 both ways, an entry within
// the tolerance of the stored number is no edit, only a real change marks
// the offsets for saving, Cancel keeps the table, and the unit choice lasts.
#include <QImage>
#include <QListWidget>
#include <gtest/gtest.h>

#include "control/panels/setup_dialogs/dlg_offsets.h"
#include "control/panels/setup_dialogs/tests/setup_fixture.h"

namespace {

using namespace setup_testing;

class OffsetsTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        // The unit choice outlives the dialog, so one left by an earlier test would change what
        // this one sees.
        CDlgOffsets::MmSelected() = false;
        StartMill();
        // Entry 0 has no row in the list, so 200 entries give 199 rows and row 0 shows entry 1.
        ctx->toolOffsets.assign(200, 0.0);
        ctx->toolOffsets[1] = 0.5;
        ctl_set_state_flags(ctx, STATE_OFFSETS_CHANGED, 0);
    }
    static QListWidget* list(QWidget& dialog) { return ui::find_control_as<QListWidget>(&dialog, CDlgOffsets::kList); }
};

TEST_F(OffsetsTest, EntriesByUnit) {
    struct Case {
        const char* name;
        bool mm;
        const char* typed;
        double stored;
        bool marked;
    } cases[] = {
        {"MM stores a 25.4th", true, "25.4", 1.0, true},
        {"INCH stores the number", false, "0.75", 0.75, true},
        {"within the tolerance is no edit", false, "0.50004", 0.5, false},
        {"the same number is no edit", true, "12.7", 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Value, mark and unit are set again for each case, since the case before may have changed
        // all three.
        ctx->toolOffsets[1] = 0.5;
        ctl_set_state_flags(ctx, STATE_OFFSETS_CHANGED, 0);
        CDlgOffsets::MmSelected() = c.mm;
        when_shown<CDlgOffsets>([&](CDlgOffsets& dialog) {
            EXPECT_EQ(list(dialog)->count(), 199);
            EXPECT_EQ(list(dialog)->item(0)->text(), c.mm ? "1\t12.7" : "1\t0.5");
            EXPECT_EQ(list(dialog)->item(198)->text().section('\t', 0, 0), "199");
            type_into(dialog, CDlgOffsets::kValueField, c.typed);
            click(dialog, 1);
        });
        EXPECT_EQ(offsets_command(nullptr, ctx), 1);
        EXPECT_NEAR(ctx->toolOffsets[1], c.stored, 1e-12);
        EXPECT_EQ((ctx->state.load() & STATE_OFFSETS_CHANGED) != 0, c.marked);
    }
}

// Cancel runs first, so the OK pass starts from the same untouched table. Row 4 is entry 5, and
// entry 0, which has no row, must stay 0 in both passes.
TEST_F(OffsetsTest, EditsOfSeveralRowsReachTheTableOnlyOnOk) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        when_shown<CDlgOffsets>([&](CDlgOffsets& dialog) {
            type_into(dialog, CDlgOffsets::kValueField, "1.25");
            list(dialog)->setCurrentRow(4);
            // The first edit is taken over when the row changes, without a separate confirmation.
            EXPECT_EQ(list(dialog)->item(0)->text(), "1\t1.25");  // the edited row shows its edit
            type_into(dialog, CDlgOffsets::kValueField, "-0.125");
            click(dialog, ok ? 1 : 2);
        });
        EXPECT_EQ(offsets_command(nullptr, ctx), ok ? 1 : 0);
        EXPECT_EQ(ctx->toolOffsets[1], ok ? 1.25 : 0.5);
        EXPECT_EQ(ctx->toolOffsets[5], ok ? -0.125 : 0.0);
        EXPECT_EQ(ctx->toolOffsets[0], 0.0);
        EXPECT_EQ((ctx->state.load() & STATE_OFFSETS_CHANGED) != 0, ok);
    }
}

TEST_F(OffsetsTest, TheUnitSwitchConvertsTheShownValueAndLastsBetweenOpenings) {
    when_shown<CDlgOffsets>([&](CDlgOffsets& dialog) {
        click(dialog, CDlgOffsets::kMm);
        // Only the first four characters are compared, as the field may show more digits than the
        // list.
        EXPECT_EQ(text_of(dialog, CDlgOffsets::kValueField).substr(0, 4), "12.7");
        EXPECT_EQ(list(dialog)->item(0)->text(), "1\t12.7");
        click(dialog, 2);
    });
    offsets_command(nullptr, ctx);
    // The unit lasts even though the dialog was cancelled; Cancel drops the edits, not the choice
    // of view.
    EXPECT_TRUE(CDlgOffsets::MmSelected());
    when_shown<CDlgOffsets>([&](CDlgOffsets& dialog) {
        EXPECT_TRUE(ui::find_control_as<QAbstractButton>(&dialog, CDlgOffsets::kMm)->isChecked());
        click(dialog, 1);
    });
    offsets_command(nullptr, ctx);
    // OK without an edit in the MM view must leave exactly 0.5: converting for display and back
    // may not count as a change.
    EXPECT_EQ(ctx->toolOffsets[1], 0.5);
    EXPECT_EQ(ctx->state.load() & STATE_OFFSETS_CHANGED, 0u);
}

// Z stands at -2 with a shift of -1, so it reads -1 inch, or -25.4 in a metric program. That
// number is stored as it is, without the division by 25.4 that a value typed in the MM view goes
// through.
TEST_F(OffsetsTest, CurrentZStoresTheProgramUnit) {
    PlaceAxes(0, 0, -2);
    ctx->positionShift[2] = -1;
    ctx->metric = 1;
    when_shown<CDlgOffsets>([&](CDlgOffsets& dialog) {
        click(dialog, CDlgOffsets::kCurrentZ);
        click(dialog, 1);
    });
    offsets_command(nullptr, ctx);
    EXPECT_NEAR(ctx->toolOffsets[1], -25.4, 1e-9);
    ctx->metric = 0;
}

// A lathe's Z is its first axis (Z and X): Current Z takes that one.
TEST_F(OffsetsTest, CurrentZTakesTheAxisNamedZOnALathe) {
    StartMill(
        "[Settings]\nNumAxes=2\nRapidFeed=600\nMaxFeed=600\nInit=1\nFlags=0\n"
        "[Axis0]\nID=Z\nStroke=40\nSoftLimNeg=-20\nSoftLimPos=20\n"
        "[Axis1]\nID=X\nStroke=40\nSoftLimNeg=-20\nSoftLimPos=20\n");
    // The lathe replaces the mill from SetUp, so the table is sized and cleared again.
    ctx->toolOffsets.assign(200, 0.0);
    // The three values differ, so taking the second or third axis by position would store 0.75 or
    // 0 and not -1.25.
    PlaceAxes(-1.25, 0.75, 0);
    when_shown<CDlgOffsets>([&](CDlgOffsets& dialog) {
        click(dialog, CDlgOffsets::kCurrentZ);
        click(dialog, 1);
    });
    offsets_command(nullptr, ctx);
    EXPECT_NEAR(ctx->toolOffsets[1], -1.25, 1e-9);
}

// Each row shows its number and its value once: ink in two runs, the
// number and, at the tab stop, the value.
TEST_F(OffsetsTest, ARowDrawsItsValueOnce) {
    ctx->toolOffsets[1] = 1.5;
    // Stays at -1 if the dialog never opens, so the final check fails then too.
    int runs = -1;
    when_shown<CDlgOffsets>([&](CDlgOffsets& dialog) {
        QListWidget* rows = list(dialog);
        const QRect rect = rows->visualItemRect(rows->item(0));
        const QImage image = rows->viewport()->grab(rect).toImage();
        // Sampled near the right edge, where the row is expected to hold no text.
        const QColor background = image.pixelColor(image.width() - 2, image.height() / 2);
        runs = 0;
        // Starts wide so that ink in the very first column counts as a new run.
        int blank = 1000;
        for (int x = 0; x < image.width(); ++x) {
            bool ink = false;
            for (int y = 0; y < image.height() && !ink; ++y) {
                const QColor c = image.pixelColor(x, y);
                // The threshold of 80 passes over faint shades, such as the soft edges of letters.
                ink = std::abs(c.lightness() - background.lightness()) > 80;
            }
            // Gaps narrower than 6 columns, as between digits, belong to the same run. The number
            // and the value make 2; a value drawn again elsewhere in the row would make 3.
            if (ink && blank >= 6) ++runs;
            blank = ink ? 0 : blank + 1;
        }
        click(dialog, 2);
    });
    offsets_command(nullptr, ctx);
    EXPECT_EQ(runs, 2);
}

}  // namespace

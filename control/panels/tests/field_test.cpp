/*
 * Checks how numbers travel between a field's text and its stored value, first in the two text
 * functions and then in a CSmartEditSite attached to a bare window. The tests pass the edit
 * notifications on themselves: a change report marks a field as edited, and a later focus loss
 * reads, clamps, stores and redisplays it. Loading and saving go through DDX_Field with a
 * DataExchange that gives the direction. The machine context supplies units, the angle factor and
 * axis letters, and can be altered in the middle of a test because the site looks at it again when
 * it shows or reads a field.
 */
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "control/kernel/machine/control.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/fields/display_settings.h"
#include "control/panels/fields/field_text.h"
#include "control/panels/fields/smart_edit_site.h"
#include "control/panels/tests/temp_folder.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/profile/profile.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"

namespace {

TEST(FieldText, FixedPointWithoutTrailingZeros) {
    struct Case {
        double value;
        int decimals;
        const char* shown;
    };
    // Zeros are dropped only behind a decimal point, so 100 with 0 decimals stays 100. A value
    // that rounds to zero loses its sign: -0.00001 at 4 decimals is shown as 0 and not as -0.
    const Case cases[] = {
        {12.5, 4, "12.5"},
        {3.0, 4, "3"},
        {0.0, 4, "0"},
        {100.0, 0, "100"},
        {100.0, 4, "100"},
        {25.4, 3, "25.4"},
        {-0.00001, 4, "0"},
        {-1.23456, 2, "-1.23"},
        {1.0 / 3, 12, "0.333333333"},  // at most nine decimals
        {2.6, -3, "3"},                // no negative decimals
        {1000000.0, 4, "1000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_field_value(c.value, c.decimals), c.shown) << c.value;
}

TEST(FieldText, LeadingNumberAsAtofReadsIt) {
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops at the first character that does not fit, and text without a leading number
    // gives 0. The words nan and inf also give 0, and 1e999 becomes the largest double, so the
    // result stays finite.
    const Case cases[] = {
        {"12", 12},    {"12abc", 12},  {"  -3.5e2x", -350},
        {".5", 0.5},   {"+7", 7},      {"abc", 0},
        {"-", 0},      {"", 0},        {"nan", 0},
        {"inf", 0},    {"-2e7", -2e7}, {"1e999", std::numeric_limits<double>::max()},
        {"1e-999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(read_leading_number(c.text), c.value) << c.text;
}

// A window with managed edits and the machine it shows them for.
class SiteTest : public ::testing::Test {
protected:
    enum : int { kLength = 100, kAngle = 101, kPlain = 102, kLimited = 103 };

    // Narrows the range of one field to -2..2 and leaves the others to the base class, whose
    // limits are a million either way.
    class LimitedSite : public CSmartEditSite {
    public:
        double GetMaxValue(int id) override { return id == kLimited ? 2.0 : CSmartEditSite::GetMaxValue(id); }
        double GetMinValue(int id) override { return id == kLimited ? -2.0 : CSmartEditSite::GetMinValue(id); }
    };

    void SetUp() override {
        set_user_settings_file("");
        context->axisCount = 3;
        context->axisLetters[0] = 'X';
        context->axisLetters[1] = 'Y';
        context->axisLetters[2] = 'Z';
        // The angle factor: a stored angle times 50 is the number shown, so 1.8 reads as 90.
        context->dpi = 50;
        for (int id : {kLength, kAngle, kPlain, kLimited}) {
            auto* edit = new QLineEdit(&window);
            ui::set_control_id(edit, id);
        }
        site.Attach(&window, context.get());
        site.AddField(kLength, SF_EXPRESSION | SF_LENGTH, 0);
        site.AddField(kAngle, SF_EXPRESSION | SF_ANGLE, 0);
        site.AddField(kPlain, 0, 0);
        site.AddField(kLimited, SF_EXPRESSION, 0);
    }
    void TearDown() override { set_user_settings_file(""); }

    QLineEdit* edit(int id) { return ui::find_control_as<QLineEdit>(&window, id); }
    QString shown(int id) { return edit(id)->text(); }
    double stored(int id) { return site.FindField(id)->value; }
    void load(int id, double value) {
        // The false means showing, from value to edit; true would save from edit to value.
        DataExchange dx{&window, false};
        site.DDX_Field(dx, id, value);
    }
    // The operator types `text` and leaves the field.
    void type(int id, const char* text) {
        edit(id)->setText(text);
        // Both notifications are needed, in this order. The site ignores a focus loss for a field
        // without a change report, and setText() alone does not give it one.
        site.OnEditNotify(ui::make_wparam(id, ui::EN_CHANGE), 0);
        site.OnEditNotify(ui::make_wparam(id, ui::EN_KILLFOCUS), 0);
    }

    // Members are destroyed in reverse order, so the site goes before the window and the context
    // it is attached to.
    std::unique_ptr<ControlContext> context = std::make_unique<ControlContext>();
    QWidget window;
    LimitedSite site;
    shell::testing::RecordingPresenter presenter;
};

TEST_F(SiteTest, MetricLengthsShowMillimetresAndStoreInches) {
    context->metric = 1;
    load(kLength, 1.0);
    EXPECT_EQ(shown(kLength), "25.4");  // three decimals in mm
    type(kLength, "25.4");
    EXPECT_DOUBLE_EQ(stored(kLength), 1.0);
    type(kLength, "2*25.4");
    EXPECT_DOUBLE_EQ(stored(kLength), 2.0);
    EXPECT_EQ(shown(kLength), "50.8");
    // Only the display changes with the unit. The stored 2.0 inches stay as they are and are
    // formatted anew once ShowAllFields() is called.
    context->metric = 0;
    site.ShowAllFields();
    EXPECT_EQ(shown(kLength), "2");
}

TEST_F(SiteTest, AnglesUseTheRotaryFactorAndTheAnglePrecision) {
    load(kAngle, 1.8);
    EXPECT_EQ(shown(kAngle), "90");
    type(kAngle, "45");
    EXPECT_DOUBLE_EQ(stored(kAngle), 0.9);
    // 1/3 * 50 is 16.667, shown with the two decimals of an angle.
    load(kAngle, 1.0 / 3);
    EXPECT_EQ(shown(kAngle), "16.67");
    context->dpi = 0;  // a machine without the factor uses the default 50
    type(kAngle, "100");
    EXPECT_DOUBLE_EQ(stored(kAngle), 2.0);
}

TEST_F(SiteTest, EntriesAreClampedToTheFieldsRangeWithoutMessage) {
    struct Case {
        int id;
        const char* typed;
        double stored;
        const char* shown;
    };
    // The limit applies to the evaluated result: 3*3 gives 9 and is stored as 2. The edit is
    // rewritten with the clamped number, which is the operator's only sign of the change.
    const Case cases[] = {
        {kPlain, "2000000", 1000000, "1000000"},
        {kPlain, "-2e7", -1000000, "-1000000"},
        {kPlain, "12mm", 12, "12"},  // a plain field reads the leading number
        {kLimited, "3*3", 2, "2"},
        {kLimited, "-7", -2, "-2"},
        {kLimited, "1.5", 1.5, "1.5"},
    };
    for (const Case& c : cases) {
        type(c.id, c.typed);
        EXPECT_EQ(stored(c.id), c.stored) << c.typed;
        EXPECT_EQ(shown(c.id), c.shown) << c.typed;
    }
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(SiteTest, MalformedExpressionReportsKeepsValueAndText) {
    load(kLength, 1.5);
    struct Case {
        const char* typed;
        const char* message;
    };
    // Expression fields refuse trailing letters such as 5MM, where a plain field would take the
    // leading number.
    const Case cases[] = {
        {"3+", "Missing Numbers"},          {"5MM", "Invalid Character"}, {"1/0", "Divide By Zero"},
        {"(2))+1", "Too Many Parentheses"}, {"SIN", "Missing Numbers"},
    };
    for (const Case& c : cases) {
        presenter.shown.clear();
        type(kLength, c.typed);
        // An assertion that ends the test, because the next line reads the first entry.
        ASSERT_EQ(presenter.texts().size(), 1u) << c.typed;
        EXPECT_EQ(presenter.texts()[0], c.message);
        EXPECT_EQ(stored(kLength), 1.5);
        EXPECT_EQ(shown(kLength), c.typed);
        // Leaving the field again without typing reads nothing and says nothing.
        site.OnEditNotify(ui::make_wparam(kLength, ui::EN_KILLFOCUS), 0);
        EXPECT_EQ(presenter.texts().size(), 1u);
    }
}

// Three things must come together: a change report, the focus loss, and an entry that was
// accepted. The steps below add them one at a time.
TEST_F(SiteTest, AFieldIsChangedOnceEditedAndLeftWithAValueTaken) {
    load(kLength, 0.25);
    load(kAngle, 1);
    EXPECT_EQ(site.IsFieldChanged(kLength), 0) << "loading is not an edit";
    edit(kLength)->setText("0.5");
    site.OnEditNotify(ui::make_wparam(kLength, ui::EN_CHANGE), 0);
    EXPECT_EQ(site.IsFieldChanged(kLength), 0) << "still in the field";
    site.OnEditNotify(ui::make_wparam(kLength, ui::EN_KILLFOCUS), 0);
    EXPECT_EQ(site.IsFieldChanged(kLength), 1);
    EXPECT_EQ(site.IsFieldChanged(kAngle), 0) << "the other field was not edited";
    type(kAngle, "3+");
    EXPECT_EQ(site.IsFieldChanged(kAngle), 0) << "a refused entry changes nothing";
    EXPECT_EQ(site.IsFieldChanged(9999), 0) << "no managed field has that id";
}

TEST_F(SiteTest, EmptyFieldKeepsTheValueAndShowsItAgain) {
    load(kLength, 0.25);
    // Empty text counts as no entry and not as 0, so the old value comes back.
    type(kLength, "");
    EXPECT_EQ(stored(kLength), 0.25);
    EXPECT_EQ(shown(kLength), "0.25");
}

TEST_F(SiteTest, UnchangedFieldIsNotReadOnFocusLoss) {
    load(kLength, 0.25);
    edit(kLength)->setText("garbage");  // written without a change report
    // Read as an expression, this text would be refused with a message, so the silence shows that
    // it was not read.
    site.OnEditNotify(ui::make_wparam(kLength, ui::EN_KILLFOCUS), 0);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(stored(kLength), 0.25);
}

TEST_F(SiteTest, SavingWhileTypedCommitsFirstAndReturnsTheLastAcceptedValue) {
    double value = 0.5;
    load(kLength, value);
    edit(kLength)->setText("0.75");
    site.OnEditNotify(ui::make_wparam(kLength, ui::EN_CHANGE), 0);
    DataExchange save{&window, true};
    // The field has been edited but not left, so the exchange commits it before it hands out the
    // value.
    site.DDX_Field(save, kLength, value);
    EXPECT_EQ(value, 0.75);

    edit(kLength)->setText("0.75+");
    site.OnEditNotify(ui::make_wparam(kLength, ui::EN_CHANGE), 0);
    // The bad text is reported, but the caller gets the last accepted 0.75 and the exchange does
    // not count as failed.
    site.DDX_Field(save, kLength, value);
    EXPECT_EQ(value, 0.75);
    EXPECT_EQ(presenter.texts(), std::vector<std::string>{"Missing Numbers"});
    EXPECT_FALSE(save.failed);
}

TEST_F(SiteTest, PrecisionsComeFromTheUsersSettings) {
    panels_testing::TempFolder folder;
    const auto ini = folder.write("App.ini", "[Defaults]\r\nValueDispPrec=0\r\nAngleDispPrec=1\r\n");
    load(kPlain, 100.0);
    load(kLength, 1.23456);
    load(kAngle, 0.1234);
    EXPECT_EQ(shown(kLength), "1.2346");
    set_user_settings_file(ini.string());
    platform::profile_cache_clear();
    // The argument gives the direction: 1 stands for saving and leaves the precision alone, 0
    // reads it and redisplays the fields.
    site.LoadPrecision(1);  // saving settings changes nothing here
    EXPECT_EQ(site.ValuePrecision(), 4);
    site.LoadPrecision(0);
    EXPECT_EQ(site.ValuePrecision(), 0);
    EXPECT_EQ(shown(kPlain), "100");
    EXPECT_EQ(shown(kLength), "1");
    // 0.1234 * 50 is 6.17, which one decimal rounds to 6.2.
    EXPECT_EQ(shown(kAngle), "6.2");
}

TEST_F(SiteTest, AxisLabelTemplatesFollowTheMachine) {
    struct Case {
        const char* written;
        bool metric;
        bool feedUnits;
        const char* shown;  // nullptr: hidden
    };
    // A template is a dot, an axis index from 0 and a kind: l for the axis letter, u for the unit,
    // f for the feed unit, d for degrees, or a second dot before literal text. An index that the
    // machine lacks, as 3 with three axes, hides the label. Text that fits no template, such as
    // .4l or .0x, stays as written.
    const Case cases[] = {
        {".0l", false, false, "&X:"}, {".1u", false, false, "in"},         {".3f", false, false, nullptr},
        {".1u", true, false, "mm"},   {".1u", false, true, "in/min"},      {".2f", true, false, "mm/min"},
        {".0d", false, false, "deg"}, {".2.Depth", false, false, "Depth"}, {".4l", false, false, ".4l"},
        {".0x", false, false, ".0x"}, {"Feed", false, false, "Feed"},
    };
    for (const Case& c : cases) {
        QLabel label(c.written, &window);
        ui::set_control_id(&label, 500);
        // A new child widget counts as hidden until it is shown, so without this the check for
        // hiding would pass by itself. isHidden() is used because the window is not shown and
        // isVisible() would be false anyway.
        label.show();
        context->metric = c.metric ? 1 : 0;
        // The -1 and 501 match no control here and must be passed over without effect.
        const int ids[] = {500, -1, 501};
        site.SetAxisLabels(ids, c.feedUnits);
        if (c.shown == nullptr) {
            EXPECT_TRUE(label.isHidden()) << c.written;
        } else {
            EXPECT_EQ(label.text(), c.shown) << c.written;
        }
    }
    // With four axes the fourth feeds in degrees per minute.
    context->axisCount = 4;
    context->axisLetters[3] = 'A';
    QLabel fourth(".3f", &window);
    ui::set_control_id(&fourth, 502);
    const int ids[] = {502};
    site.SetAxisLabels(ids, false);
    EXPECT_EQ(fourth.text(), "deg/min");
}

}  // namespace

// The tip of the day: which lines are tips, where the next tip comes from,
// a replaced tips file, a file without any tip, and the [Tip] settings.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <thread>
#include <vector>

#include "control/panels/small_windows/tip_dlg.h"
#include "control/panels/small_windows/tips_reader.h"
#include "control/panels/tests/temp_folder.h"
#include "control/services/common/message_box.h"
#include "platform/profile/profile_file.h"
#include "platform/testing/time_zone.h"
#include "ui/controls/control_id.h"

namespace {

// Stands in for the real message box: it records each text and answers OK at once, so a test can
// check messages without waiting for a user.
struct RecordingPresenter : shell::MessagePresenter {
    std::vector<std::string> texts;
    int show(const std::string& text, unsigned, unsigned) override {
        texts.push_back(text);
        return shell::IDOK;
    }
};

std::vector<std::string> read_tips(TipsReader& reader, int count) {
    std::vector<std::string> tips;
    for (int i = 0; i < count; ++i) {
        std::string tip;
        // Stops at the first result that is not a tip, so the list can be shorter than count.
        if (reader.ReadNextTip(tip) != TipsReader::Result::Tip) break;
        tips.push_back(tip);
    }
    return tips;
}

TEST(TipsReader, SkipsMarkedLinesAndWrapsToTheFirstTip) {
    panels_testing::TempFolder folder;
    // Two of the six lines are tips; the others start with a semicolon, a line end, a blank or a
    // tab. The last tip ends in a Windows line end, which must come back as a single line feed.
    const auto file = folder.write("TIPS.ENG", "; comment\nFirst tip\n\n indented\n\tTabbed\nSecond tip\r\n");
    TipsReader reader;
    ASSERT_TRUE(reader.Open(file.string()));
    // Four reads over two tips force one return to the start of the file.
    EXPECT_EQ(read_tips(reader, 4),
              (std::vector<std::string>{"First tip\n", "Second tip\n", "First tip\n", "Second tip\n"}));
}

TEST(TipsReader, ALongLineContinuesAsTheNextTip) {
    panels_testing::TempFolder folder;
    const auto file = folder.write("TIPS.TXT", std::string(1200, 'a') + "\n");
    TipsReader reader;
    ASSERT_TRUE(reader.Open(file.string()));
    const auto tips = read_tips(reader, 2);
    ASSERT_EQ(tips.size(), 2u);
    // One read takes at most 999 characters, so the first piece has no line end; the remaining
    // 1200 - 999 = 201 characters and the line feed form the second.
    EXPECT_EQ(tips[0].size(), 999u);
    EXPECT_EQ(tips[1], std::string(201, 'a') + "\n");
}

TEST(TipsReader, AFileWithoutTipsEndsAfterOnePass) {
    panels_testing::TempFolder folder;
    for (const char* text : {"", "; only comments\n  \n\n", "\n"}) {
        const auto file = folder.write("TIPS.TXT", text);
        TipsReader reader;
        ASSERT_TRUE(reader.Open(file.string()));
        // Offset 0 is accepted even for the empty file, because only offsets greater than the size
        // are refused.
        ASSERT_TRUE(reader.Seek(0));
        // The old content shows that the output is cleared even when no tip is found.
        std::string tip = "stale";
        EXPECT_EQ(reader.ReadNextTip(tip), TipsReader::Result::NoTip) << text;
        EXPECT_EQ(tip, "");
    }
}

TEST(TipsReader, FileNameFollowsTheLanguageFile) {
    EXPECT_EQ(tips_file_name("/opt/zazi/MIVO.ENG"), "TIPS.ENG");
    // The extension keeps its case, and a path without one falls back to TXT just as an empty path
    // does.
    EXPECT_EQ(tips_file_name("/opt/zazi/MIVO.deu"), "TIPS.deu");
    EXPECT_EQ(tips_file_name(""), "TIPS.TXT");
    EXPECT_EQ(tips_file_name("/opt/zazi/MIVO"), "TIPS.TXT");
}

// ctime's fixed English form of the local time, whatever the locale.
TEST(TipsReader, TimeTextHasTheFixedCtimeForm) {
    // The first two cases use the same instant: five hours west of UTC, second 0 still falls on
    // the evening of 31 December 1969. One-digit days are padded with a blank, not a zero.
    const struct {
        const char* zone;
        std::time_t time;
        const char* text;
    } cases[] = {
        {"UTC0", 0, "Thu Jan  1 00:00:00 1970"},
        {"EST5", 0, "Wed Dec 31 19:00:00 1969"},
        {"UTC0", 1772600767, "Wed Mar  4 05:06:07 2026"},
    };
    for (const auto& c : cases) {
        // The zone must stay in force during the call, since the text is made from local time.
        platform::test::ScopedTimeZone zone(c.zone);
        EXPECT_EQ(ctime_text(c.time), c.text) << c.zone;
    }
}

class TipDialogTest : public ::testing::Test {
protected:
    void SetUp() override { shell::set_message_presenter(&presenter); }
    // The presenter is a member of the fixture, so it is unregistered before it is destroyed.
    void TearDown() override { shell::set_message_presenter(nullptr); }
    std::string ModelIni() const { return folder.folder() + "Model.ini"; }
    // The first show() fills the label. On a dialog already visible it has no further effect, and
    // the label then holds what OnNextTip put there.
    std::string Shown(CTipDlg& dialog) {
        dialog.show();
        return ui::find_control_as<QLabel>(&dialog, CTipDlg::IDC_TIP)->text().toStdString();
    }

    panels_testing::TempFolder folder;
    RecordingPresenter presenter;
};

TEST_F(TipDialogTest, ContinuesWhereTheLastDialogStoppedUntilTheFileIsReplaced) {
    const std::string tips = folder.write("TIPS.ENG", "One\nTwo\nThree\n").string();
    {
        // Each dialog gets its own scope because the destructor stores the position. This one
        // reads "One\n" and "Two\n", 4 bytes each, and leaves FilePos at 8, where "Three" begins.
        CTipDlg dialog(ModelIni(), tips);
        EXPECT_EQ(Shown(dialog), "One");
        dialog.OnNextTip();
        EXPECT_EQ(Shown(dialog), "Two");
    }
    {
        CTipDlg dialog(ModelIni(), tips);
        EXPECT_EQ(Shown(dialog), "Three");
        dialog.OnNextTip();
        EXPECT_EQ(Shown(dialog), "One") << "after the last tip comes the first";
    }
    // A file with another time stamp starts again at its first tip.
    platform::ProfileFile(ModelIni()).WriteString("Tip", "TimeStamp", "Mon Jan  1 00:00:00 2001");
    // The previous dialog left FilePos at 4, which would show "Two"; the differing stamp makes the
    // constructor ignore it and start at 0.
    CTipDlg dialog(ModelIni(), tips);
    EXPECT_EQ(Shown(dialog), "One");
    EXPECT_EQ(platform::ProfileFile(ModelIni()).GetString("Tip", "TimeStamp", ""), tips_file_time_text(tips));
    EXPECT_TRUE(presenter.texts.empty());
}

TEST_F(TipDialogTest, MissingFileSaysSoAndGreysNextTip) {
    CTipDlg dialog(ModelIni(), "");
    // Shown() comes before the check of the button, because the button is disabled during dialog
    // initialisation.
    EXPECT_EQ(Shown(dialog), "Tips file does not exist in the prescribed directory");
    EXPECT_FALSE(ui::find_control(&dialog, CTipDlg::IDC_NEXT)->isEnabled());
}

TEST_F(TipDialogTest, AnEmptyTipsFileShowsAnEmptyText) {
    const std::string tips = folder.write("TIPS.ENG", ";nothing here\n").string();
    CTipDlg dialog(ModelIni(), tips);
    EXPECT_EQ(Shown(dialog), "");
    // Another pass over the file finds no tip either, and that is not reported as an error.
    dialog.OnNextTip();
    EXPECT_EQ(Shown(dialog), "");
    EXPECT_TRUE(presenter.texts.empty());
}

TEST_F(TipDialogTest, ClosingStoresTheStartUpChoiceAndAPositionBeyondTheFileIsReported) {
    const std::string tips = folder.write("TIPS.ENG", "One\n").string();
    const platform::ProfileFile model(ModelIni());
    {
        CTipDlg dialog(ModelIni(), tips);
        dialog.show();
        // Model.ini has no StartUp entry yet; the missing value reads as 0, which means that tips
        // are shown.
        EXPECT_TRUE(ui::find_control_as<QCheckBox>(&dialog, CTipDlg::IDC_STARTUP)->isChecked());
        ui::find_control_as<QCheckBox>(&dialog, CTipDlg::IDC_STARTUP)->setChecked(false);
        ui::find_control_as<QPushButton>(&dialog, 1)->click();
    }
    // The stored value is the inverse of the check box: unchecked is written as 1.
    EXPECT_EQ(model.GetInt("Tip", "StartUp", 0), 1);
    // Written after the first dialog is gone, since its destructor stores FilePos too. The stamp
    // still matches, so 4000 is really tried on a file of 4 bytes and refused.
    model.WriteInt("Tip", "FilePos", 4000);
    CTipDlg dialog(ModelIni(), tips);
    EXPECT_EQ(dialog.showAtStartup, 0);
    EXPECT_EQ(presenter.texts, std::vector<std::string>{"Trouble reading the tips file"});
}

}  // namespace

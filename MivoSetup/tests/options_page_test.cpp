/*
 * Runs the options page against a plug-in library that records the calls it gets, and checks what
 * the page lists, saves and marks for rebuilding. OptionsPage::Open writes the option files,
 * starts the application and shows the page. Close sends the sheet's closing message, with 1 for
 * OK and 0 for Cancel, and then destroys the page. After that the tests compare Machine.mcf and
 * the plug-in's trace with what the way of closing calls for.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "MivoSetup/app/inch_units.h"
#include "MivoSetup/sheet/configure_sheet.h"
#include "MivoSetup/sheet/prop_options.h"
#include "MivoSetup/tests/setup_fixture.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/process/self.h"
#include "platform/profile/profile_file.h"
#include "ui/messages/window_message.h"

namespace setup::testing {
namespace {

using shell::testing::write_text;

// The library is loaded from beside the test program. The trace is copied into the returned string
// before `library` goes out of scope, so the result does not depend on the library staying loaded.
std::string plugin_trace() {
    const auto library =
        platform::DynamicLibrary::load((platform::executable_folder() / "libKitSampleOpt.so").string());
    return library.symbol<const char* (*)()>("KitSampleOptTrace")();
}

// The sample mill with its mist coolant and one option with settings
// whose plug-in behaves as `function` says.
class OptionsPage : public SetupFixture {
protected:
    // Two options share the group Feed, but only the first is entered as installed in Machine.mcf;
    // the second is merely available. All of this must be on disk before Start, and the page is
    // built last.
    void Open(const std::string& function = "Feed") {
        folder = AddSample("SimMill3", "SIM0001");
        write_text(folder + "Options/Feed.mop",
                   "[Info]\nFriendlyName=Feed settings\nGroup=Feed\nOptDLL=KitSampleOpt\nOptFn=" + function + "\n");
        write_text(folder + "Options/Feed2.mop", "[Info]\nFriendlyName=Other feed\nGroup=Feed\n");
        const platform::ProfileFile base((folder + "Machine.mcf").c_str());
        base.WriteString("Options", "Feed", "1");
        platform::profile_cache_clear();
        RecordActive("SimMill3", "SIM0001");
        ASSERT_TRUE(Start());
        plugin_trace();
        page = std::make_unique<CPropOptions>(*app);
        page->resize(700, 420);
        page->show();
    }
    // The closing message does the saving, so it must arrive while the page still exists. Clearing
    // the cache afterwards makes the checks read the file.
    void Close(bool ok) {
        ui::send_window_message(page.get(), UWM_SHEET_CLOSING, ok ? 1 : 0, 0);
        page.reset();
        platform::profile_cache_clear();
    }
    std::string Rebuild() const {
        return platform::ProfileFile((folder + "Machine.mcf").c_str()).GetString("Options", "Rebuild", "");
    }
    // The match is exact, including the "..." of an option with settings; -1 means that no row has
    // the text.
    int Row(const std::string& text) const {
        for (int i = 0; i < page->List()->count(); ++i)
            if (page->List()->item(i)->text().toStdString() == text) return i;
        return -1;
    }

    std::string folder;
    std::unique_ptr<CPropOptions> page;
};

TEST_F(OptionsPage, ListsTheInstalledOptionsWithoutDefaultsAndTellsTheUnit) {
    // The unit is set before the page is built, because the plug-in is expected to hear of it
    // while the page loads.
    set_inch_units(1);
    Open();
    ASSERT_EQ(page->List()->count(), 2);
    EXPECT_EQ(page->List()->item(0)->text(), "Feed settings...");
    EXPECT_EQ(page->List()->item(1)->text(), "Mist coolant");
    const std::string calls = plugin_trace();
    EXPECT_EQ(calls.find("LoadDefaults"), std::string::npos) << calls;
    EXPECT_NE(calls.find("Init;"), std::string::npos) << calls;
    EXPECT_NE(calls.find("SetInchUnits 1;"), std::string::npos) << calls;
    Close(false);
}

struct ClosingCase {
    const char* what;
    bool ok;
    const char* function;
    bool untick_mist;
    const char* rebuild;
};

class OptionsPageClosing : public OptionsPage, public ::testing::WithParamInterface<ClosingCase> {};

// An unticked box sets the mark only on OK. With the function "Untouched" the mark is "1" even
// after Cancel, although no box was changed.
TEST_P(OptionsPageClosing, WritesTheRebuildMarkOnlyForAChange) {
    const ClosingCase& c = GetParam();
    Open(c.function);
    if (c.untick_mist) page->List()->item(Row("Mist coolant"))->setCheckState(Qt::Unchecked);
    Close(c.ok);
    EXPECT_EQ(Rebuild(), c.rebuild);
    const std::string mist =
        platform::ProfileFile((folder + "Machine.mcf").c_str()).GetString("Options", "MistCoolant", "");
    // The new tick state reaches the file only when the box was cleared and the sheet closed with
    // OK; the other cases keep "1".
    EXPECT_EQ(mist, c.ok && c.untick_mist ? "0" : "1");
    const std::string calls = plugin_trace();
    // The plug-in's Save is called for Cancel too; its third number tells the two apart.
    EXPECT_NE(calls.find(c.ok ? "Save 1,1,1;" : "Save 1,1,0;"), std::string::npos) << calls;
}

INSTANTIATE_TEST_SUITE_P(OkOrCancelByChange, OptionsPageClosing,
                         ::testing::Values(ClosingCase{"OkUnchanged", true, "Feed", false, "0"},
                                           ClosingCase{"OkDialogSilent", true, "Untouched", false, "1"},
                                           ClosingCase{"OkFlagChanged", true, "Feed", true, "1"},
                                           ClosingCase{"CancelUnchanged", false, "Feed", false, "0"},
                                           ClosingCase{"CancelDialogSilent", false, "Untouched", false, "1"},
                                           ClosingCase{"CancelFlagChanged", false, "Feed", true, "0"}),
                         [](const ::testing::TestParamInfo<ClosingCase>& info) {
                             // The text becomes part of the test name, so googletest needs it to
                             // be unique and free of blanks and punctuation.
                             return std::string(info.param.what);
                         });

TEST_F(OptionsPage, ReinstallListsWithoutTheMarkAndRefusesATakenGroup) {
    Open();  // "Other feed" is not installed: it waits in the removed list
    // Taking everything offered tries to install "Other feed" while "Feed settings" still holds
    // their common group.
    page->chooseReinstall = [](const std::vector<OptionListItem*>& offered) { return offered; };
    page->OnReinstall();
    EXPECT_NE(messages.texts().back().find("Unable to Install 'Other feed'.  An option of type 'Feed' is already "
                                           "installed. Please Remove 'Feed settings' and try again."),
              std::string::npos);

    page->List()->setCurrentRow(Row("Feed settings..."));
    messages.answers = {shell::IDYES};
    page->OnRemove();
    EXPECT_EQ(Row("Feed settings..."), -1);
    // Both options are on offer after the removal, so the wanted one is picked by name; taking
    // both would bring back the group conflict.
    page->chooseReinstall = [](const std::vector<OptionListItem*>& offered) {
        std::vector<OptionListItem*> chosen;
        for (OptionListItem* item : offered)
            if (translated_name(item->option()) == "Feed settings") chosen.push_back(item);
        return chosen;
    };
    page->OnReinstall();
    EXPECT_GE(Row("Feed settings"), 0);  // back, without the "..."
    Close(false);
}

TEST_F(OptionsPage, AfterTheClosingStepsNothingIsLeftToRemove) {
    Open();
    ASSERT_GE(page->Model()->Selected(), 0);
    // Sent directly instead of through Close, because the page has to outlive the message for the
    // checks below.
    ui::send_window_message(page.get(), UWM_SHEET_CLOSING, 1, 0);
    // The closing steps saved and dropped the entries; a late click finds none.
    EXPECT_EQ(page->Model()->Selected(), -1);
    EXPECT_FALSE(page->Model()->RemoveEnabled());
    messages.answers = {shell::IDYES};
    EXPECT_FALSE(page->Model()->Remove());
    page.reset();
}

TEST_F(OptionsPage, AMissingBaseFileShowsTheLoadingErrorAndLeavesThePageEmpty) {
    folder = AddSample("SimMill3", "SIM0001");
    RecordActive("SimMill3", "SIM0001");
    ASSERT_TRUE(Start());
    // The file goes only after a successful start, so the error comes from loading the page and
    // not from the start-up.
    std::filesystem::remove(folder + "Machine.mcf");
    CPropOptions empty(*app);
    empty.show();
    EXPECT_EQ(empty.List()->count(), 0);
    EXPECT_NE(messages.texts().back().find("Error loading Base Machine Configuration file:\n --> "), std::string::npos);
    EXPECT_FALSE(empty.RemoveButton()->isEnabled());
}

}  // namespace
}  // namespace setup::testing

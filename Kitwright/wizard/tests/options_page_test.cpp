/*
 * Tests the installed-options page over the sample platform, with a sample plug-in library that
 * records the calls it gets. The fixture adds a Spindle option, installs a controller and the feed
 * option, then activates the page. The tests act through the page's list, its handlers and the
 * replaceable reinstall chooser, and check the model, the messages shown, the plug-in's trace and
 * the base machine file.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "Kitwright/core/tests/kit_fixture.h"
#include "Kitwright/wizard/options_page.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/process/self.h"

namespace kitwright {
namespace {

using testing::KitFixture;
using testing::TempTree;

// Fetches the plug-in's record of calls. The tests rely on a read also emptying it, so a call
// whose result is dropped serves to clear earlier entries. The text is copied into the returned
// string before the local library handle goes.
std::string plugin_trace() {
    const auto library =
        platform::DynamicLibrary::load((platform::executable_folder() / "libKitSampleOpt.so").string());
    return library.symbol<const char* (*)()>("KitSampleOptTrace")();
}

// The options page of the sample platform after the controller was chosen;
// one more option that is always enabled and permanent.
class OptionsPage : public KitFixture {
protected:
    void SetUp() override {
        // Written first, so that the option file is in place when the platform is selected.
        TempTree::write_to(platform_folder() + "Options/KitSpindle.mop",
                           "[Info]\nGroup=Spindle\nPlatform=KitMill3\nFlags=6\nFriendlyName=Spindle\n");
        on_platform();
        install("KitSimCtl");
        install("KitFeed");
        // Drops what was recorded up to here, so that the first trace a test reads begins with the
        // page's own work.
        plugin_trace();
        page = std::make_unique<CPropOptions>(app());
        page->resize(700, 400);
        page->OnSetActive();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> list;
        for (const auto& entry : page->Model()->Entries()) list.push_back(entry.text);
        return list;
    }
    // A text not in the list gives -1, so test the result before passing it to item().
    int row(const std::string& text) const {
        for (int i = 0; i < page->List()->count(); ++i)
            if (page->List()->item(i)->text().toStdString() == text) return i;
        return -1;
    }
    // Opens the profile anew at each call, so a test reads the file as it stands after the page
    // wrote it.
    std::string base(const char* section, const char* key) const {
        return platform::ProfileFile((platform_folder() + "_Machine.mcf").c_str()).GetString(section, key, "");
    }
    std::unique_ptr<CPropOptions> page;
};

TEST_F(OptionsPage, ListsThePlatformsInstalledOptionsWithTheSettingsMark) {
    EXPECT_EQ(texts(), (std::vector<std::string>{"Feed settings...", "Kit Training Mill", "Simulated controller"}));
    // Not installed: in the removed list; the hidden probe only on request.
    EXPECT_EQ(page->Model()->Removed().size(), 3u);
    EXPECT_TRUE(page->ReinstallButton()->isEnabled());
    const std::string calls = plugin_trace();
    EXPECT_NE(calls.find("Create Feed;Init;LoadDefaults;"), std::string::npos) << calls;
    EXPECT_NE(calls.find("Show 1,1;"), std::string::npos) << calls;  // the first entry is selected
    EXPECT_NE(page->findChild<QWidget*>("KitSampleOptWindow"), nullptr);
}

TEST_F(OptionsPage, AlwaysEnabledKeepsItsTickAndPermanentCannotBeRemoved) {
    // Takes the place of the reinstall dialog: it picks from the offered records by friendly name.
    page->chooseReinstall = [](const std::vector<OptionListItem*>& offered) {
        std::vector<OptionListItem*> chosen;
        for (OptionListItem* item : offered)
            if (friendly_name(item->option()) == "Spindle") chosen.push_back(item);
        return chosen;
    };
    page->OnReinstall();
    const int spindle = row("Spindle");
    ASSERT_GE(spindle, 0);
    page->List()->item(spindle)->setCheckState(Qt::Unchecked);
    // The tick must be back at once, as no events are processed between the two lines.
    EXPECT_EQ(page->List()->item(spindle)->checkState(), Qt::Checked);
    EXPECT_FALSE(page->RemoveButton()->isEnabled());
}

TEST_F(OptionsPage, ReinstallRefusesATakenGroupAndRemovingSavesTheDialog) {
    page->chooseReinstall = [](const std::vector<OptionListItem*>& offered) {
        std::vector<OptionListItem*> chosen;
        for (OptionListItem* item : offered)
            if (friendly_name(item->option()) == "Stepper controller") chosen.push_back(item);
        return chosen;
    };
    // One controller is already installed, and a group takes only one, so the second is refused
    // and the message names the one to remove.
    page->OnReinstall();
    EXPECT_TRUE(
        messages.saw("Unable to Install 'Stepper controller'.  An option of type 'Controller' is already "
                     "installed.\nPlease Remove 'Simulated controller' and try again."));
    EXPECT_EQ(row("Stepper controller"), -1);

    page->List()->setCurrentRow(row("Feed settings..."));
    // Clears the trace after the row change, so the exact match below holds only the calls made by
    // the removal.
    plugin_trace();
    messages.answers = {shell::IDYES, shell::IDYES};
    page->OnRemove();
    EXPECT_EQ(plugin_trace(), "Show 0,1;Save 1,0,1;");
    EXPECT_EQ(row("Feed settings..."), -1);
    EXPECT_EQ(page->List()->currentRow(), 0);  // the entry now at the same place
    // Two entries are left. Removing the one at row 1 leaves nothing at that place, so the
    // selection has to fall back to row 0.
    page->List()->setCurrentRow(page->List()->count() - 1);
    page->OnRemove();
    EXPECT_EQ(page->List()->count(), 1);
    EXPECT_EQ(page->List()->currentRow(), 0);  // the last went: the new last one
}

TEST_F(OptionsPage, NextWritesTheMachineKeysAndTheDialogsSettings) {
    auto* feed = page->findChild<QLineEdit*>("SampleFeed");  // the sample plug-in's own field
    ASSERT_NE(feed, nullptr);
    // Typed into the plug-in's own widget: the 42 has to pass through the plug-in's save to reach
    // the base file.
    feed->setText("42");
    ASSERT_TRUE(page->validatePage());
    EXPECT_EQ(base("Settings", "SN"), "123-11AA-1234");
    EXPECT_EQ(base("Settings", "Model"), "KitMill3");
    EXPECT_EQ(base("Options", "Rebuild"), "1");
    EXPECT_EQ(base("Options", "KitFeed"), "1");
    EXPECT_EQ(base("Settings", "SampleFeed"), "42");
}

TEST_F(OptionsPage, AnIncompleteSelectionKeepsThePage) {
    uninstall("KitSimCtl");
    page->OnSetActive();  // the controller left the list
    EXPECT_EQ(row("Simulated controller"), -1);
    EXPECT_FALSE(page->validatePage());
    EXPECT_TRUE(messages.saw("Controller"));
}

TEST_F(OptionsPage, APlugInThatVetoesTheSaveKeepsThePage) {
    TempTree::write_to(
        platform_folder() + "Options/KitFeed.mop",
        "[Info]\nGroup=Feed\nPlatform=KitMill3\nFriendlyName=Feed settings\nOptDLL=KitSampleOpt\nOptFn=Veto\n");
    // The rewritten option file takes effect by selecting the platform again. The manager is then
    // a new one, so the platform name and both installs have to be repeated.
    ASSERT_EQ(app().SelectPlatform(platform_folder()), 0);
    app().Manager().put_Platform("KitMill3");
    install("KitSimCtl");
    install("KitFeed");
    page->OnSetActive();  // a new manager: the lists are its own again
    EXPECT_FALSE(page->validatePage());
    // Shows that the Veto entry really was created.
    EXPECT_NE(plugin_trace().find("Create Veto;"), std::string::npos);
}

}  // namespace
}  // namespace kitwright

// The Machine Configurations page offscreen on an installation in a
// temporary folder: the tree, the enabling, removal, copies and import.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include "MivoSetup/sheet/prop_machines.h"
#include "MivoSetup/tests/setup_fixture.h"
#include "platform/profile/profile_file.h"

namespace setup::testing {
namespace {

using shell::testing::write_text;

// The installation holds three configurations of two models, with SIM0001 of SimMill3 active. The
// page is driven through its command methods, and `closed` counts how often it asks for the sheet
// to be closed.
class MachinesPageTest : public SetupFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates the data folder that AddSample copies
        // into.
        SetupFixture::SetUp();
        active = AddSample("SimMill3", "SIM0001");
        other = AddSample("SimMill3", "SIM0002");
        AddSample("NMMill3", "NM0001");
        RecordActive("SimMill3", "SIM0001");
        ASSERT_TRUE(Start());
        // The page is built over the started application, so Start has to succeed before this.
        page.emplace(*app, [this] { ++closed; });
    }
    void TearDown() override {
        // The page goes first, while the application and the language it was built with are still
        // in place.
        page.reset();
        SetupFixture::TearDown();
    }
    // Finds a row by its text: the model's own row without a configuration name, otherwise the
    // child below it. Null means that the row is not in the tree, which the removal test relies
    // on.
    QTreeWidgetItem* Item(const QString& model, const QString& config = {}) {
        for (int i = 0; i < page->Tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = page->Tree()->topLevelItem(i);
            if (top->text(0) != model) continue;
            if (config.isEmpty()) return top;
            for (int j = 0; j < top->childCount(); ++j) {
                if (top->child(j)->text(0) == config) return top->child(j);
            }
        }
        return nullptr;
    }
    void Select(QTreeWidgetItem* item) {
        // The assertion leaves only this helper, but it keeps a null item from reaching
        // setCurrentItem, which would clear the selection instead.
        ASSERT_NE(item, nullptr);
        page->Tree()->setCurrentItem(item);
    }
    bool Enabled(int id) { return page->Button(id)->isEnabled(); }
    // Reads App.ini from disk rather than from the cache, so the checks see what the page has
    // really written.
    std::string Active(const char* key) {
        platform::profile_cache_clear();
        return platform::ProfileFile(data + "App.ini").GetString("Settings", key, "");
    }

    std::string active, other;
    int closed = 0;
    std::optional<CPropMachines> page;
};

// NMMill3 was added last but is listed first, since the models are sorted by name. Only the model
// of the active configuration starts expanded.
TEST_F(MachinesPageTest, TreeListsModelsInOrderWithTheActiveSelected) {
    QTreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "NMMill3");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "SimMill3");
    EXPECT_EQ(tree->currentItem(), Item("SimMill3", "SIM0001"));
    EXPECT_TRUE(Item("SimMill3")->isExpanded());
    EXPECT_FALSE(Item("NMMill3")->isExpanded());
    EXPECT_TRUE(page->IsCurrent(Item("SimMill3", "SIM0001")));
    EXPECT_FALSE(page->IsCurrent(Item("SimMill3", "SIM0002")));
    EXPECT_TRUE(page->BoldFont().bold());
    EXPECT_TRUE(page->HotFont().underline());
    EXPECT_FALSE(page->PlainFont().bold());
}

TEST_F(MachinesPageTest, CommandsFollowTheSelection) {
    struct Case {
        QTreeWidgetItem* item;
        bool make_active, remove, copy;
    };
    // The active configuration can be copied but neither removed nor made active again. A model
    // row allows none of the three commands, while import does not depend on the selection.
    const Case cases[] = {{Item("SimMill3", "SIM0001"), false, false, true},
                          {Item("SimMill3", "SIM0002"), true, true, true},
                          {Item("NMMill3"), false, false, false}};
    for (const Case& c : cases) {
        Select(c.item);
        EXPECT_EQ(Enabled(CPropMachines::kMakeActive), c.make_active) << c.item->text(0).toStdString();
        EXPECT_EQ(Enabled(CPropMachines::kRemove), c.remove) << c.item->text(0).toStdString();
        EXPECT_EQ(Enabled(CPropMachines::kCreateCopy), c.copy) << c.item->text(0).toStdString();
        EXPECT_TRUE(Enabled(CPropMachines::kImport));
    }
}

TEST_F(MachinesPageTest, MakeActiveAsksSelectsAndEndsTheSheet) {
    Select(Item("SimMill3", "SIM0002"));
    // Answering No must leave both the sheet and App.ini as they were. Answering Yes records the
    // choice, asks for a restart and closes the sheet once.
    messages.answers = {shell::IDNO};
    page->OnMakeActive();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Active("ActiveConfig"), "SIM0001");
    messages.answers = {shell::IDYES};
    page->OnMakeActive();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(app->Restart());
    EXPECT_EQ(Active("ActiveModel"), "SimMill3");
    EXPECT_EQ(Active("ActiveConfig"), "SIM0002");
}

TEST_F(MachinesPageTest, RemoveMarksOrDeletesAndAsksTwice) {
    Select(Item("SimMill3", "SIM0002"));
    // The first answer confirms the removal, the second decides about the files. No keeps the
    // folder and marks it with Ignore.me; Yes deletes it. The row disappears either way.
    messages.answers = {shell::IDYES, shell::IDNO};
    page->OnRemove();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(fs::exists(other + "Ignore.me"));
    EXPECT_EQ(Item("SimMill3", "SIM0002"), nullptr);
    app->Configurations().Scan(true);
    // Three configurations less the marked one, whose folder is still on disk during this scan.
    EXPECT_EQ(app->Configurations().List().size(), 2u);  // marked ones stay out

    Select(Item("NMMill3", "NM0001"));
    messages.answers = {shell::IDYES, shell::IDYES};
    page->OnRemove();
    EXPECT_FALSE(fs::exists(data + "+NMMill3/#NM0001"));
    // NM0001 was the only configuration of its model, so the model's row goes with it.
    EXPECT_EQ(Item("NMMill3"), nullptr);
}

TEST_F(MachinesPageTest, CreateCopyAsksAgainForBadNamesAndWritesSerials) {
    Select(Item("SimMill3", "SIM0002"));
    std::vector<std::string> offered;
    // The empty name and the one with a slash are refused; " Copy2 " is accepted once its blanks
    // are trimmed. The list needs one reply for each question.
    std::vector<std::string> replies{"", "a/b", " Copy2 "};
    page->SetNameAsker([&](QWidget*, const std::string& initial) -> std::optional<std::string> {
        offered.push_back(initial);
        const std::string reply = replies.front();
        replies.erase(replies.begin());
        return reply;
    });
    page->OnCreateCopy();
    // After a refusal the question comes back with the refused text, so the third one offers
    // "a/b".
    EXPECT_EQ(offered, (std::vector<std::string>{"Copy of SIM0002", "", "a/b"}));
    EXPECT_EQ(messages.shown.size(), 2u);  // the invalid-name message twice
    const std::string copy = data + "+SimMill3/#Copy2/";
    for (const char* file : {"Machine.mcf", "Machine.cfg", "MachineSim.cfg", "MACHINE.MCI", "MACHINE.MCF.FACT"}) {
        platform::profile_cache_clear();
        EXPECT_EQ(platform::ProfileFile(copy + file).GetString("Settings", "SN", ""), "Copy2") << file;
    }
    // The serial went into the existing Machine.mcf, not into a second file in capitals.
    EXPECT_FALSE(fs::exists(copy + "MACHINE.MCF"));
    EXPECT_NE(Item("SimMill3", "Copy2"), nullptr);
    // Making a copy does not make it the active configuration.
    EXPECT_EQ(Active("ActiveConfig"), "SIM0001");
}

TEST_F(MachinesPageTest, CopyUnderTheSameNameOrIntoAnExistingFolder) {
    Select(Item("SimMill3", "SIM0002"));
    // The name differs from the source only in case, which still counts as the same.
    page->SetNameAsker([](QWidget*, const std::string&) { return std::optional<std::string>("sim0002"); });
    page->OnCreateCopy();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Cannot create a copy with the same name!"}));

    write_text(data + "+SimMill3/#Merged/Old.txt", "old");
    page->SetNameAsker([](QWidget*, const std::string&) { return std::optional<std::string>("Merged"); });
    // For a folder that already exists, No copies into it and keeps Old.txt, while Yes empties it
    // first, so that only copied files remain.
    messages.answers = {shell::IDNO};
    page->OnCreateCopy();
    EXPECT_TRUE(fs::exists(data + "+SimMill3/#Merged/Old.txt"));
    EXPECT_TRUE(fs::exists(data + "+SimMill3/#Merged/Tools.INI"));
    // Selecting the source again makes the second run copy SIM0002, whatever the first run left
    // selected.
    Select(Item("SimMill3", "SIM0002"));
    messages.answers = {shell::IDYES};
    page->OnCreateCopy();
    EXPECT_FALSE(fs::exists(data + "+SimMill3/#Merged/Old.txt"));
    EXPECT_TRUE(fs::exists(data + "+SimMill3/#Merged/Tools.INI"));
}

TEST_F(MachinesPageTest, ImportRestoresTheActiveConfigurationAndRescans) {
    // The stand-in for the import utility installs a configuration and makes it active.
    const std::string script =
        "mkdir -p '" + data + "+SimMill3/#SIM0100' && cp '" + other + "Machine.mcf' '" + data +
        "+SimMill3/#SIM0100/' && printf '[Settings]\\nActiveModel=SimMill3\\nActiveConfig=SIM0100\\n' > '" + data +
        "App.ini'";
    // The checks follow directly after OnImport, so it must not return before the started process
    // has finished.
    page->SetImportStarter([script] { return platform::Process::start("/bin/sh", {"-c", script}); });
    page->OnImport();
    EXPECT_TRUE(page->isEnabled());
    // The script made SIM0100 active in App.ini; the page has to put the earlier choice back while
    // still listing the new configuration.
    EXPECT_EQ(Active("ActiveConfig"), "SIM0001");
    EXPECT_NE(Item("SimMill3", "SIM0100"), nullptr);
    EXPECT_EQ(page->Tree()->currentItem(), Item("SimMill3", "SIM0001"));
}

TEST_F(MachinesPageTest, ImportThatCannotStartSaysSo) {
    // A default-constructed Process is what the page sees when nothing could be started.
    page->SetImportStarter([] { return platform::Process(); });
    page->OnImport();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"CreateProcess Failed!"}));
}

}  // namespace
}  // namespace setup::testing

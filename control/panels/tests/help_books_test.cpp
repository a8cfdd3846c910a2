// The help books that come with the sample machines: every topic a dialog
// can ask for, the contents and the index open a page in each machine's
// book, and the links of those pages lead to pages of the same book.

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

#include "control/panels/help/context_help.h"
#include "control/panels/help/help_book.h"
#include "control/panels/help/help_window.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"

namespace {

namespace fs = std::filesystem;

// The help of a program folder is laid out as data/help is.
const fs::path kData = MIVO_DATA_DIR;
const std::string kProgramFolder = (kData / "help").string();

// Every topic number has a help topic id (1..16, 17, 18, 19); a dialog with
// any other number reports it undefined and opens nothing.
constexpr int kFirstTopic = 1;
constexpr int kLastTopic = 19;

struct SampleMachine {
    std::string model;
    std::vector<std::string> helpFiles;  // of both editions
    std::string machineType;
};

std::vector<SampleMachine> sample_machines() {
    std::vector<SampleMachine> machines;
    for (const auto& entry : fs::directory_iterator(kData)) {
        const fs::path description = entry.path() / "Model.dat";
        if (entry.path().filename().string().rfind('+', 0) != 0 || !fs::exists(description)) continue;
        auto value = [&](const char* key) {
            return platform::get_private_profile_string("Model", key, "", description.string());
        };
        machines.push_back(
            {value("ModelName"), {value("HelpFileName"), value("3DHelpFileName")}, value("MachineType")});
    }
    return machines;
}

std::vector<QUrl> links_of(const QTextDocument& document) {
    std::vector<QUrl> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) links.emplace_back(it.fragment().charFormat().anchorHref());
    return links;
}

class SampleHelpBooks : public ::testing::Test {
protected:
    void SetUp() override {
        platform::profile_cache_clear();
        help.SetProgramFolder(kProgramFolder);
        help.SetMachineProvider([this]() -> std::optional<HelpMachine> { return machine; });
    }
    void TearDown() override {
        help.SetMachineProvider({});
        if (help.Window() != nullptr) help.Window()->close();
    }

    // The page now shown: it has a title, and its links that stay in the
    // book lead to pages the book has.
    void CheckShownPage(const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(presenter.shown.empty()) << presenter.shown.front().text;
        HelpBrowser* browser = help.Window()->Browser();
        EXPECT_FALSE(browser->documentTitle().isEmpty()) << browser->source().toString().toStdString();
        const QUrl page = browser->source();
        if (!checkedPages.insert(page.toString().toStdString()).second) return;
        for (const QUrl& link : links_of(*browser->document())) {
            const HelpLink target = classify_help_link(browser->Book(), page, link);
            ASSERT_NE(target.kind, HelpLinkKind::Refused) << link.toString().toStdString();
            if (target.kind == HelpLinkKind::Page) {
                EXPECT_TRUE(browser->Book().Locate(target.target.toLocalFile().toStdString()))
                    << "broken link " << link.toString().toStdString() << " on " << page.toString().toStdString();
            }
        }
    }

    HelpService& help = HelpService::Instance();
    std::optional<HelpMachine> machine;
    shell::testing::RecordingPresenter presenter;
    std::set<std::string> checkedPages;
};

TEST_F(SampleHelpBooks, EveryMachineHasAPageForEveryTopicAndItsContentsAndIndex) {
    const std::vector<SampleMachine> machines = sample_machines();
    ASSERT_GE(machines.size(), 4u) << "the sample machines are read from " << kData;
    for (const SampleMachine& sample : machines) {
        for (const std::string& file : sample.helpFiles) {
            SCOPED_TRACE(sample.model + " " + file);
            machine = HelpMachine{sample.model, file};
            ASSERT_TRUE(HelpBook(help.GetHelpFilePath()).Exists()) << help.GetHelpFilePath();
            for (int topic = kFirstTopic; topic <= kLastTopic; ++topic) {
                const int id = show_context_help(topic);
                ASSERT_GT(id, 0) << "topic " << topic;
                help.ShowHelpTopic(id);
                CheckShownPage("topic " + std::to_string(topic) + " = id " + std::to_string(id));
            }
            help.OnHelp();
            CheckShownPage("contents");
            help.OnHelpIndex();
            CheckShownPage("index");
        }
    }
}

// A lathe's book speaks of the lathe: the pages of its own dialogs and of
// the machine's parts name no part of a mill.
TEST_F(SampleHelpBooks, ALathesPagesSpeakOfTheLathe) {
    int lathes = 0;
    for (const SampleMachine& sample : sample_machines()) {
        if (!platform::equals_nocase(sample.machineType, "Divuz")) continue;
        ++lathes;
        machine = HelpMachine{sample.model, sample.helpFiles.front()};
        // Verification settings, select tool, turret stations, operate the turret, homing,
        // coordinate systems, backlash, set-up of the machine.
        for (int topic : {5, 7, 8, 9, 11, 12, 15, 19}) {
            SCOPED_TRACE(sample.model + " topic " + std::to_string(topic));
            help.ShowHelpTopic(show_context_help(topic));
            ASSERT_TRUE(presenter.shown.empty()) << presenter.shown.front().text;
            const QString text = help.Window()->Browser()->toPlainText();
            for (const char* millish : {"vise", "clamp", "platter", "drawbar", "spindle is empty", "the table"})
                EXPECT_FALSE(text.contains(millish, Qt::CaseInsensitive)) << millish;
            EXPECT_FALSE(text.contains("Y, Z")) << "the mill's axes";
        }
        help.ShowHelpTopic(show_context_help(19));
        EXPECT_TRUE(help.Window()->Browser()->toPlainText().contains("Tailstock")) << sample.model;
    }
    EXPECT_GE(lathes, 3);
}

TEST_F(SampleHelpBooks, TheGeneralPageOpensBeforeAMachineIsChosen) {
    machine.reset();
    EXPECT_EQ(show_context_help(1), -1);
    CheckShownPage("general page");
}

}  // namespace

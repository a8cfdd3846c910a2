#include <QMainWindow>
#include <gtest/gtest.h>

#include "control/panels/help/context_help.h"
#include "control/panels/help/help_book.h"
#include "control/panels/help/help_topics.h"
#include "control/panels/help/help_window.h"
#include "control/panels/tests/temp_folder.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/profile/profile.h"
#include "ui/links/outside_link.h"

namespace {

TEST(HelpTopics, ModelsMapTopicNumbersToTheirHelpIds) {
    struct Case {
        const char* model;
        int topic;
        int id;
    };
    const Case cases[] = {
        {"ORVALO", 17, 9001}, {"orvalo", 1, 1001},  {"Vemmo", 16, 1016}, {"SVDR", 18, 2001},
        {"Ostrel", 19, 2002}, {"VETTRA", 10, 1010}, {"PELLION", 20, 0},  {"ORVALO", 0, 0},
        {"PELLWICK", 5, 0},   {"PELLWICK", 17, 0},  {"DIDO", 5, -1},     {"", 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(help_topic_id(c.model, c.topic), c.id) << c.model << " " << c.topic;
}

TEST(HelpWindow, PlacedBesideTheMainWindow) {
    EXPECT_EQ(help_window_geometry(QRect(100, 50, 1000, 700)), QRect(300, 50, 800, 700));
}

// A program folder with the ORVALO machine's help.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::profile_cache_clear();
        folder.write("Mivo.htm", "<html><body>General help</body></html>");
        folder.write("+ORVALO/Orvalo/help.ini", "[Topics]\r\n9001=jog.htm\r\n1005=gone.htm\r\n1006=../../Mivo.htm\r\n");
        folder.write("+ORVALO/Orvalo/jog.htm", "<html><body><a href='contents.htm'>Jog panel</a></body></html>");
        folder.write("+ORVALO/Orvalo/contents.htm", "<html><body>Contents</body></html>");
        help.SetProgramFolder(folder.folder());
        help.SetMachineProvider([this]() -> std::optional<HelpMachine> { return machine; });
    }
    void TearDown() override {
        help.SetMachineProvider({});
        help.SetMainWindow(nullptr);
        if (help.Window() != nullptr) help.Window()->hide();
    }
    QString shownPage() const { return help.Window()->Browser()->source().fileName(); }

    panels_testing::TempFolder folder;
    HelpService& help = HelpService::Instance();
    std::optional<HelpMachine> machine = HelpMachine{"ORVALO", "Orvalo.chm"};
    shell::testing::RecordingPresenter presenter;
};

TEST_F(HelpTest, TopicOpensItsPageBesideTheMainWindow) {
    QMainWindow frame;
    frame.setGeometry(100, 100, 900, 600);
    frame.show();
    help.SetMainWindow(&frame);
    open_context_help(17);
    ASSERT_NE(help.Window(), nullptr);
    EXPECT_TRUE(help.Window()->isVisible());
    EXPECT_EQ(shownPage(), "jog.htm");
    EXPECT_EQ(help.Window()->geometry(), help_window_geometry(frame.frameGeometry()));
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(HelpTest, UndefinedTopicIsReportedWithItsNumber) {
    EXPECT_EQ(show_context_help(20), 0);
    machine->modelName = "PELLWICK";
    EXPECT_EQ(show_context_help(3), 0);
    machine->modelName = "DIDO";
    EXPECT_EQ(show_context_help(3), -1);  // no context help, no message
    const std::vector<std::string> expected = {"Topic ID #20 is not defined!", "Topic ID #3 is not defined!"};
    EXPECT_EQ(presenter.texts(), expected);
}

TEST_F(HelpTest, MissingPagesNameTheHelpFile) {
    const std::string path = folder.folder() + "+ORVALO/Orvalo.chm";
    EXPECT_EQ(help.GetHelpFilePath(), path);
    help.ShowHelpTopic(1005);  // listed, but the page is missing
    help.ShowHelpTopic(1006);  // outside the book
    help.ShowHelpTopic(1007);  // not listed
    help.ShowHelpTopic(0);     // nothing to show: no message
    const std::vector<std::string> expected = {"Topic ID #1005 is not found in " + path,
                                               "Topic ID #1006 is not found in " + path,
                                               "Topic ID #1007 is not found in " + path};
    EXPECT_EQ(presenter.texts(), expected);
    machine->helpFileName = "Absent.chm";
    help.OnHelp();
    EXPECT_EQ(presenter.texts().back(), "The help contents are not found in " + folder.folder() + "+ORVALO/Absent.chm");
}

TEST_F(HelpTest, ContentsAndGeneralPage) {
    help.OnHelp();
    EXPECT_EQ(shownPage(), "contents.htm");
    machine.reset();  // no machine chosen yet
    EXPECT_EQ(show_context_help(4), -1);
    EXPECT_EQ(shownPage(), "Mivo.htm");
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(HelpTest, LinksStayInTheBookOrGoToTheDesktop) {
    const HelpBook book(help.GetHelpFilePath());
    const QUrl page = QUrl::fromLocalFile(QString::fromStdString(folder.folder() + "+ORVALO/Orvalo/jog.htm"));
    struct Case {
        const char* link;
        HelpLinkKind kind;
    };
    const Case cases[] = {
        {"contents.htm", HelpLinkKind::Page},
        {"contents.htm#top", HelpLinkKind::Page},
        {"#top", HelpLinkKind::Page},
        {"../../Mivo.htm", HelpLinkKind::Refused},
        {"file:///etc/passwd", HelpLinkKind::Refused},
        {"javascript:alert(1)", HelpLinkKind::Refused},
        {"https://example.com/support", HelpLinkKind::Outside},
        {"mailto:service@example.com", HelpLinkKind::Outside},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classify_help_link(book, page, QUrl(c.link)).kind, c.kind) << c.link;
    }
}

TEST_F(HelpTest, BrowserFollowsLinksByTheRules) {
    std::vector<QUrl> opened;
    ui::set_outside_link_opener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    help.ShowHelpTopic(9001);
    HelpBrowser* browser = help.Window()->Browser();
    emit browser->anchorClicked(QUrl("contents.htm"));
    EXPECT_EQ(shownPage(), "contents.htm");
    emit browser->anchorClicked(QUrl("../../Mivo.htm"));
    EXPECT_EQ(shownPage(), "contents.htm");
    emit browser->anchorClicked(QUrl("https://example.com/support"));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://example.com/support")});
    ui::set_outside_link_opener({});
}

}  // namespace

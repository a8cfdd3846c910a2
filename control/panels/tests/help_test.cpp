/*
 * Exercises the help system end to end: from a dialog's topic number to a help id, from the id
 * through a book's help.ini to a page, and from there to the window that shows it. The first tests
 * check the id mapping and the window placement as plain functions. The others share a fixture
 * that writes a small program folder to disk and points the one HelpService instance at it. That
 * instance outlives each test, so its folder, machine provider and main window are set up before
 * help is opened, and the provider and main window are cleared afterwards. Failures are observed
 * as message texts collected by a recording presenter.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "control/panels/help/context_help.h"
#include "control/panels/help/help_book.h"
#include "control/panels/help/help_topics.h"
#include "control/panels/help/help_window.h"
#include "control/panels/setup_dialogs/sel_tool_dialog_base.h"
#include "control/panels/tests/temp_folder.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/profile/profile.h"
#include "ui/links/outside_link.h"

namespace {

// Two results mean "no id" and must stay apart: 0 when the model has context help but not for this
// topic, as for ORVALO with 0 or PELLWICK with 5, and -1 when the model has none, as for DIDO or
// an empty name. Model names match without regard to case, so "orvalo" with topic 1 gives 1001.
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
    // The help window starts 200 pixels right of the main window's left edge and ends at its right
    // edge: 100 + 200 = 300 and 1000 - 200 = 800. Top and height are taken over unchanged.
    EXPECT_EQ(help_window_geometry(QRect(100, 50, 1000, 700)), QRect(300, 50, 800, 700));
}

TEST(HelpWindow, FittedIntoTheScreensAvailableArea) {
    const QRect screen(0, 0, 1600, 1000);
    struct Case {
        QRect mainWindow, available, help;
    };
    // The plain rule is applied first, then the size is held between 400x300 and the available
    // area, and last the window is moved inside. Hanging off the corner, 900 + 200 = 1100 with
    // width 800 would end at 1900, so the left edge moves back to 1600 - 800 = 800; likewise the
    // top moves from 600 to 1000 - 700 = 300.
    const Case cases[] = {
        {QRect(100, 50, 1000, 700), screen, QRect(300, 50, 800, 700)},    // fits: the plain rule
        {QRect(-2, -20, 1602, 1025), screen, QRect(198, 0, 1402, 1000)},  // maximized, frame off the screen
        {QRect(900, 600, 1000, 700), screen, QRect(800, 300, 800, 700)},  // hanging off the bottom right
        {QRect(0, 0, 250, 120), screen, QRect(200, 0, 400, 300)},         // tiny main window
        {QRect(0, 0, 1600, 1000), QRect(0, 30, 1600, 940), QRect(200, 30, 1400, 940)},      // a panel on top
        {QRect(1700, 0, 1000, 800), QRect(1600, 0, 1280, 1024), QRect(1900, 0, 800, 800)},  // second screen
    };
    for (const Case& c : cases) {
        const QRect help = help_window_geometry(c.mainWindow, c.available);
        EXPECT_EQ(help, c.help) << c.mainWindow.x() << "," << c.mainWindow.y();
        // Tests the rule itself, apart from the expected numbers: whatever the main window's
        // position, the whole help window lies in the available area.
        EXPECT_TRUE(c.available.contains(help)) << c.mainWindow.x() << "," << c.mainWindow.y();
    }
}

// A program folder with the ORVALO machine's help.
class HelpTest : public ::testing::Test {
protected:
    // The profile cache is cleared first because an earlier test may have read other ini contents.
    // The topic list holds one good entry, one whose page does not exist (1005) and one that leads
    // out of the book to an existing file (1006).
    void SetUp() override {
        platform::profile_cache_clear();
        folder.write("Mivo.htm", "<html><body>General help</body></html>");
        folder.write("+ORVALO/Orvalo/help.ini", "[Topics]\r\n9001=jog.htm\r\n1005=gone.htm\r\n1006=../../Mivo.htm\r\n");
        folder.write("+ORVALO/Orvalo/jog.htm", "<html><body><a href='contents.htm'>Jog panel</a></body></html>");
        folder.write("+ORVALO/Orvalo/contents.htm", "<html><body>Contents</body></html>");
        folder.write("+ORVALO/Orvalo/keywords.htm", "<html><body>Index</body></html>");
        help.SetProgramFolder(folder.folder());
        // The provider reads the fixture's machine on each call, so a test changes the current
        // machine just by assigning to it.
        help.SetMachineProvider([this]() -> std::optional<HelpMachine> { return machine; });
    }
    // The provider holds a pointer to this fixture and the service lives on, so it must be removed
    // before the fixture is destroyed. The same goes for the main window, which is a local of the
    // test.
    void TearDown() override {
        help.SetMachineProvider({});
        help.SetMainWindow(nullptr);
        if (help.Window() != nullptr) help.Window()->hide();
    }
    // Needs an open help window; call it only after something has been shown.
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
    // Topic 17 maps to id 9001 for ORVALO, and help.ini gives jog.htm for that id.
    open_context_help(17);
    ASSERT_NE(help.Window(), nullptr);
    EXPECT_TRUE(help.Window()->isVisible());
    EXPECT_EQ(shownPage(), "jog.htm");
    const QRect available = frame.screen()->availableGeometry();
    // Frame geometry is used on both sides, so title bar and borders count in the placement.
    EXPECT_EQ(help.Window()->frameGeometry(), help_window_geometry(frame.frameGeometry(), available));
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(HelpTest, OpensInsideTheScreenAndEscapeClosesIt) {
    QMainWindow frame;
    const QRect available = frame.screen()->availableGeometry();
    // Larger than the screen and above its top, as a maximized frame is.
    frame.setGeometry(available.adjusted(-2, -20, 2, 25));
    frame.show();
    help.SetMainWindow(&frame);
    help.OnHelp();
    ASSERT_NE(help.Window(), nullptr);
    EXPECT_TRUE(available.contains(help.Window()->frameGeometry())) << "title bar on the screen";
    // The window may be deleted as a result of closing, so it is watched through a QPointer, and
    // either a deleted or a hidden window passes.
    QPointer<HelpWindow> window = help.Window();
    QTest::keyClick(window->Browser(), Qt::Key_Escape);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    // Carries out a pending deletion now instead of waiting for the event loop. After it the
    // service must report no window, and the next help call has to make a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(help.Window(), nullptr);
    help.OnHelpIndex();  // opens again afterwards
    ASSERT_NE(help.Window(), nullptr);
    EXPECT_TRUE(help.Window()->isVisible());
}

TEST_F(HelpTest, HelpFromAModalDialogIsNotBlockedByIt) {
    QMainWindow frame;
    frame.show();
    help.SetMainWindow(&frame);
    QDialog dialog(&frame);
    bool usable = false;
    // The zero timer fires once exec() runs its event loop, so the body runs while the dialog is
    // modal. The outcome is kept in a flag and checked after exec() returns.
    QTimer::singleShot(0, &dialog, [&] {
        open_context_help(17);
        // A modal dialog blocks input to the application's other windows but not to its own
        // children, so the help window must have the dialog as its parent to be usable.
        usable = help.Window() != nullptr && !help.Window()->isHidden() &&
                 !QApplication::activeModalWidget()->isHidden() && help.Window()->parentWidget() == &dialog;
        QTest::keyClick(help.Window()->Browser(), Qt::Key_Escape);
        usable = usable && help.Window()->isHidden();
        // Ends exec(); without it the test would never return.
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(usable);
}

TEST_F(HelpTest, UndefinedTopicIsReportedWithItsNumber) {
    // The message carries the dialog's topic number, not a help id, since no id exists for it.
    EXPECT_EQ(show_context_help(20), 0);
    machine->modelName = "PELLWICK";
    EXPECT_EQ(show_context_help(3), 0);
    machine->modelName = "DIDO";
    EXPECT_EQ(show_context_help(3), -1);  // no context help, no message
    const std::vector<std::string> expected = {"Topic ID #20 is not defined!", "Topic ID #3 is not defined!"};
    EXPECT_EQ(presenter.texts(), expected);
}

TEST_F(HelpTest, MissingPagesNameTheHelpFile) {
    // Messages name the .chm path from the machine's settings, although the pages are read from
    // the folder of the same name without the extension.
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
    // The contents page is asked for without a topic, so a book that is absent gets a message of
    // its own wording.
    machine->helpFileName = "Absent.chm";
    help.OnHelp();
    EXPECT_EQ(presenter.texts().back(), "The help contents are not found in " + folder.folder() + "+ORVALO/Absent.chm");
}

TEST_F(HelpTest, ContentsAndGeneralPage) {
    help.OnHelp();
    EXPECT_EQ(shownPage(), "contents.htm");
    machine.reset();  // no machine chosen yet
    // With no machine there is no model to map the topic, so the result is -1 and the general page
    // of the program folder opens in place of a topic page.
    EXPECT_EQ(show_context_help(4), -1);
    EXPECT_EQ(shownPage(), "Mivo.htm");
    EXPECT_TRUE(presenter.shown.empty());
}

// Two models share the pages of one book; each keeps its own front page.
TEST_F(HelpTest, ABookLaidOverASharedBaseShowsTheBasesPagesAsItsOwn) {
    folder.write("Shared/help.ini", "[Topics]\r\n1001=jog.htm\r\n1002=contents.htm\r\n");
    folder.write("Shared/jog.htm", "<html><body><a href='contents.htm'>Contents</a><img src='jog.png'></body></html>");
    folder.write("Shared/jog.png", "png");
    folder.write("Shared/contents.htm", "<html><head><title>Shared contents</title></head></html>");
    // A base is relative to the book's own folder, so two steps up lead to the program folder.
    // Backslashes and the lower case "shared" must still find "Shared".
    folder.write("+SVDR/Svdr/help.ini", "[Book]\r\nBase=..\\..\\shared\r\n[Topics]\r\n1001=own.htm\r\n");
    folder.write("+SVDR/Svdr/contents.htm", "<html><head><title>Svdr machine</title></head></html>");
    folder.write("+VEMMO/Vemmo/help.ini", "[Book]\r\nBase=../../Shared\r\n");
    machine = HelpMachine{"VEMMO", "Vemmo.chm"};
    const HelpBook book(help.GetHelpFilePath());
    EXPECT_EQ(book.Base(), folder.path() / "Shared");
    help.ShowHelpTopic(1001);
    ASSERT_TRUE(presenter.shown.empty());
    HelpBrowser* browser = help.Window()->Browser();
    // Addressed in the model's book, read from the shared one.
    EXPECT_EQ(browser->source().toLocalFile().toStdString(), (book.Folder() / "jog.htm").string());
    EXPECT_TRUE(browser->toPlainText().contains("Contents"));
    // The picture exists only in the shared folder, so resources besides pages must go through the
    // same lookup.
    EXPECT_EQ(browser->loadResource(QTextDocument::ImageResource, QUrl("jog.png")).toByteArray(), "png");
    emit browser->anchorClicked(QUrl("contents.htm"));
    EXPECT_EQ(browser->documentTitle(), "Shared contents");

    // The model's own page and entry come first; the base is found without case.
    machine = HelpMachine{"SVDR", "Svdr.chm"};
    // The entry and the page are looked up separately: 1002 is listed only in the shared help.ini,
    // but the contents.htm it names is taken from the model's folder, which has one.
    help.ShowHelpTopic(1002);
    EXPECT_EQ(help.Window()->Browser()->documentTitle(), "Svdr machine");
    // The first entry found is final. The shared list also has 1001, but its jog.htm does not
    // stand in for the missing own.htm.
    help.ShowHelpTopic(1001);  // its own entry names a page it lacks
    EXPECT_EQ(presenter.texts(),
              std::vector<std::string>{"Topic ID #1001 is not found in " + folder.folder() + "+SVDR/Svdr.chm"});
}

// The tool selection frame both editions share, with nothing to show.
class BareSelTool : public CSelToolDialogBase {
public:
    BareSelTool() : CSelToolDialogBase(0, nullptr) {}
    void ShowChosen(int) override {}
};

// F1 in a dialog opens its topic from whichever control has the key, as the
// dialog's Help button does.
TEST_F(HelpTest, F1InADialogOpensItsTopic) {
    folder.write("+ORVALO/Orvalo/help.ini", "[Topics]\r\n1007=select.htm\r\n1002=run.htm\r\n");
    folder.write("+ORVALO/Orvalo/select.htm", "<html><head><title>Select tool</title></head></html>");
    folder.write("+ORVALO/Orvalo/run.htm", "<html><head><title>Run</title></head></html>");
    // SetUp wrote this help.ini with other topics; clearing the cache makes the rewritten list
    // count.
    platform::profile_cache_clear();

    BareSelTool selection;
    selection.show();
    // The key goes to a child control and not to the dialog, to show that the focus may be
    // anywhere inside. Topic 7 becomes id 1007 for ORVALO.
    QTest::keyClick(selection.ToolList(), Qt::Key_F1);
    ASSERT_NE(help.Window(), nullptr) << "F1 opened no help";
    EXPECT_EQ(help.Window()->Browser()->documentTitle(), "Select tool");

    QDialog plain;
    auto* field = new QComboBox(&plain);
    add_help_key(&plain, 2);
    plain.show();
    QTest::keyClick(field, Qt::Key_F1);
    EXPECT_EQ(help.Window()->Browser()->documentTitle(), "Run");
    EXPECT_TRUE(presenter.shown.empty());
}

// The lathe's pages over the mill's: the nearest book that has a page or an
// entry gives it, and two books that name each other are each read once.
TEST_F(HelpTest, ABaseLaidOverItsOwnBaseGivesWhatItLacks) {
    folder.write("MillPages/help.ini", "[Topics]\r\n1001=jog.htm\r\n1002=setup.htm\r\n");
    folder.write("MillPages/jog.htm", "<html><head><title>Mill jog</title></head></html>");
    folder.write("MillPages/setup.htm", "<html><head><title>Mill set-up</title></head></html>");
    folder.write("LathePages/help.ini", "[Book]\r\nBase=../MillPages\r\n");
    folder.write("LathePages/setup.htm", "<html><head><title>Lathe set-up</title></head></html>");
    folder.write("+DIDO/Dido/help.ini", "[Book]\r\nBase=../../LathePages\r\n");
    machine = HelpMachine{"DIDO", "Dido.chm"};
    const HelpBook book(help.GetHelpFilePath());
    // Bases are listed from the nearest to the farthest, which is also the order of lookup.
    EXPECT_EQ(book.Bases(),
              (std::vector<std::filesystem::path>{folder.path() / "LathePages", folder.path() / "MillPages"}));
    // Ids are passed directly because DIDO maps no topic numbers. Both entries come from the
    // mill's list; 1001 finds its page only there, while 1002 finds setup.htm in the nearer lathe
    // folder first.
    for (const auto& [topic, title] : {std::pair{1001, "Mill jog"}, std::pair{1002, "Lathe set-up"}}) {
        help.ShowHelpTopic(topic);
        ASSERT_TRUE(presenter.shown.empty()) << presenter.shown.front().text;
        EXPECT_EQ(help.Window()->Browser()->documentTitle().toStdString(), title);
    }

    // Now the two bases name each other. Following them must stop at a book already visited, which
    // leaves two; the cache is cleared because the earlier version of the file has been read.
    folder.write("MillPages/help.ini", "[Book]\r\nBase=../LathePages\r\n[Topics]\r\n1001=jog.htm\r\n");
    platform::profile_cache_clear();
    EXPECT_EQ(HelpBook(help.GetHelpFilePath()).Bases().size(), 2u);
}

TEST_F(HelpTest, ABaseOutsideTheProgramFolderIsNotUsed) {
    panels_testing::TempFolder elsewhere;
    elsewhere.write("Pages/help.ini", "[Topics]\r\n1001=secret.htm\r\n");
    elsewhere.write("Pages/secret.htm", "<html><body>secret</body></html>");
    const std::string outside =
        std::filesystem::relative(elsewhere.path() / "Pages", folder.path() / "+SVDR/Svdr").string();
    // The first base lies in another folder tree; the other two lead back to the book itself, once
    // directly and once by a detour.
    for (const std::string& base : {outside, std::string("."), std::string("../../+SVDR/Svdr")}) {
        folder.write("+SVDR/Svdr/help.ini", "[Book]\r\nBase=" + base + "\r\n");
        platform::profile_cache_clear();
        EXPECT_TRUE(HelpBook(folder.folder() + "+SVDR/Svdr.chm").Base().empty()) << base;
    }
    machine = HelpMachine{"SVDR", "Svdr.chm"};
    // The book has no topics of its own and no accepted base, so the id is not found and exactly
    // one message appears.
    help.ShowHelpTopic(1001);
    EXPECT_EQ(presenter.shown.size(), 1u);
}

TEST_F(HelpTest, LinksStayInTheBookOrGoToTheDesktop) {
    const HelpBook book(help.GetHelpFilePath());
    const QUrl page = QUrl::fromLocalFile(QString::fromStdString(folder.folder() + "+ORVALO/Orvalo/jog.htm"));
    struct Case {
        const char* link;
        HelpLinkKind kind;
    };
    // Links are resolved against the page they stand on. Mivo.htm exists, so it is refused for
    // lying outside the book and not for being missing.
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
    // Takes the place of the desktop's opener, so outside links are recorded and nothing is
    // launched.
    ui::set_outside_link_opener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    help.ShowHelpTopic(9001);
    HelpBrowser* browser = help.Window()->Browser();
    emit browser->anchorClicked(QUrl("contents.htm"));
    EXPECT_EQ(shownPage(), "contents.htm");
    // A refused link leaves the current page in place.
    emit browser->anchorClicked(QUrl("../../Mivo.htm"));
    EXPECT_EQ(shownPage(), "contents.htm");
    emit browser->anchorClicked(QUrl("https://example.com/support"));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://example.com/support")});
    // The opener refers to the local list above, so it must be removed before the test returns.
    ui::set_outside_link_opener({});
}

}  // namespace

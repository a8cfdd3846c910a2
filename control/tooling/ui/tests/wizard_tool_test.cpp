// The tool set-up wizard's page flow on a simulated machine: the flags and
// MDI lines of each page, the Back routes, Finish, Cancel and the discard
// of stored heights.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <filesystem>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/ui/list_tools.h"
#include "control/tooling/ui/tests/tool_dialog_test_support.h"
#include "control/tooling/ui/wizard_tool.h"
#include "platform/files/tests/test_folder.h"

namespace wizard_tool_test {

using namespace tool_dialog_test;

// Compared character for character with what runLines received, so the run of blanks counts. Both
// lines name T0 and differ only in the Q word.
const std::string kInsertReference = "M6T0                    Q1234";
const std::string kRemoveReference = "M6T0                    Q4321";

// State behind the host callbacks. A test sets running, changer, collet, currentTool and z, and
// the wizard reads the new value at its next call; wizardOpen, zeroed, lines and jog are written
// by the callbacks for the test to check.
struct Machine {
    bool running = false;
    bool changer = false;
    int collet = COLLET_HOLDING;
    int currentTool = 0;
    double z = 0;
    bool wizardOpen = false;
    int zeroed = 0;
    std::vector<std::string> lines;
    std::vector<bool> jog;  // entering / leaving the jog pages
};

// Fixture of one wizard over a library loaded from its own file. The callbacks hold a reference to
// machine and a raw pointer into library, so both must outlive the wizard, which the destructor
// ensures by deleting it before any member goes.
struct Wizard {
    Machine machine;
    Answers answers;
    platform::test::TempFolder temp;  // a folder of its own: ctest runs tests side by side
    std::filesystem::path folder = temp.path();
    std::string path = (folder / "Tools.INI").string();
    std::shared_ptr<CToolLibrary> library;
    // Turns null when the wizard deletes itself after Finish; a test can wait for that, and the
    // destructor's delete then does nothing.
    QPointer<CWizardTool> wizard;

    Wizard() {
        std::filesystem::create_directories(folder);
        // Saved and loaded again, so the wizard starts from the heights the file holds, 1.0 for
        // tool 1 and 2.0 for tool 2, the same ones a discard reads back.
        CToolLibrary start = sample_library();
        start.Save(path);
        library = std::make_shared<CToolLibrary>();
        library->Load(path);
        ToolWizardHost host;
        Machine& m = machine;
        CToolLibrary* lib = library.get();
        host.running = [&m] { return m.running; };
        host.runLines = [&m](const std::vector<std::string>& l) { m.lines.insert(m.lines.end(), l.begin(), l.end()); };
        host.changerActive = [&m] { return m.changer; };
        host.changerReady = [] { return true; };
        host.changerAutomatic = [&m] { return m.changer; };
        host.colletState = [&m] { return m.collet; };
        host.currentTool = [&m] { return m.currentTool; };
        host.toolLength = [lib](int tool) { return lib->GetTool(tool).Height; };
        host.zReading = [&m] { return m.z; };
        host.zeroPositions = [&m] { return ++m.zeroed, true; };
        host.refreshToolOffset = [] {};
        host.metric = [] { return false; };
        host.jogPanel = [&m](QWidget*, bool entering) { m.jog.push_back(entering); };
        host.wizardOpen = [&m](bool open) { m.wizardOpen = open; };
        wizard = new CWizardTool(library, path, host);
        wizard->show();
    }
    ~Wizard() {
        delete wizard.data();
        std::filesystem::remove_all(folder);
    }
    int Page() const { return wizard->CurrentStep(); }
    void Next() { wizard->next(); }
    bool NextEnabled() const { return wizard->button(QWizard::NextButton)->isEnabled(); }
    // Finds a button by its exact text, ampersand included, on the current page only; null when
    // that page has none.
    QAbstractButton* PageButton(const char* text) {
        for (QAbstractButton* b : wizard->currentPage()->findChildren<QAbstractButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    // Presses the page's tool-change button and lets the run end.
    void RunChange(const char* button) {
        QAbstractButton* b = PageButton(button);
        ASSERT_NE(b, nullptr) << button;
        ASSERT_TRUE(b->isEnabled()) << button;
        // Set before the click: a poll that read false here could take the run as ended before the
        // disabled buttons were checked.
        machine.running = true;
        b->click();
        EXPECT_FALSE(NextEnabled());
        EXPECT_FALSE(wizard->button(QWizard::CancelButton)->isEnabled());
        EXPECT_FALSE(wizard->button(QWizard::BackButton)->isEnabled());
        machine.running = false;
        ASSERT_TRUE(QTest_wait());  // the poll saw the run end
    }
    bool QTest_wait();
    // From page 1 through the reference height to the selected tool's page 9.
    void ToMoveTool(int row) {
        Next();
        Next();
        RunChange("&Insert Reference Tool");
        // The first step enters the jog page, the second zeroes the positions there and goes on to
        // the remove page.
        Next();
        Next();
        RunChange("&Remove Reference Tool");
        Next();
        Next();
        // A row, not a tool number: the list leaves out the reference tool, so row 0 is tool 1 and
        // row 1 is tool 2.
        wizard->ToolList()->setCurrentRow(row);
        Next();
        // GetTool gives the chosen tool once the selection page is left; reporting it as current
        // lets Next pass with a changer active too.
        machine.currentTool = wizard->GetTool();
        RunChange("&Insert Tool");
        Next();
    }
};

}  // namespace wizard_tool_test

#include <QTest>

// Runs the event loop for up to 3 seconds until Cancel is enabled again. Cancel is the sign rather
// than Next, because Next stays disabled after a run that left the wrong tool in.
bool wizard_tool_test::Wizard::QTest_wait() {
    return QTest::qWaitFor([this] { return wizard->button(QWizard::CancelButton)->isEnabled(); }, 3000);
}

namespace wizard_tool_test {

// While a tool change runs the page disables Cancel: neither Escape nor the
// window's close leaves the wizard then; once the run has ended Escape does.
TEST(WizardTool, NothingClosesTheWizardWhileAToolChangeRuns) {
    Wizard w;
    w.Next();
    w.Next();
    w.machine.running = true;
    w.PageButton("&Insert Reference Tool")->click();
    ASSERT_FALSE(w.wizard->button(QWizard::CancelButton)->isEnabled());
    QTest::keyClick(w.wizard.data(), Qt::Key_Escape);
    w.wizard->close();
    ASSERT_FALSE(w.wizard->Closing());
    EXPECT_TRUE(w.wizard->isVisible());
    w.machine.running = false;
    ASSERT_TRUE(w.QTest_wait());
    QTest::keyClick(w.wizard.data(), Qt::Key_Escape);
    EXPECT_TRUE(w.wizard->Closing());
}

TEST(WizardTool, FullRunSetsAToolAndFinishSavesWithoutAsking) {
    Wizard w;
    EXPECT_TRUE(w.machine.wizardOpen);
    EXPECT_EQ(w.Page(), CWizardTool::kWelcome);
    w.Next();
    EXPECT_TRUE(w.wizard->TestFlags(WTF_DEFINE_REFERENCE));
    EXPECT_EQ(w.Page(), CWizardTool::kReferenceOptions);
    w.Next();
    EXPECT_EQ(w.Page(), CWizardTool::kInsertReference);
    EXPECT_FALSE(w.NextEnabled());  // only Back until the tool is in
    w.RunChange("&Insert Reference Tool");
    EXPECT_TRUE(w.wizard->button(QWizard::CancelButton)->isEnabled());
    w.Next();
    EXPECT_EQ(w.Page(), CWizardTool::kMoveReference);
    EXPECT_EQ(w.machine.jog, std::vector<bool>{true});
    w.Next();
    EXPECT_EQ(w.machine.zeroed, 1);
    EXPECT_EQ(w.machine.jog, (std::vector<bool>{true, false}));
    EXPECT_EQ(w.Page(), CWizardTool::kRemoveReference);
    w.RunChange("&Remove Reference Tool");
    w.Next();
    EXPECT_EQ(w.Page(), CWizardTool::kReferenceSet);
    w.Next();
    EXPECT_EQ(w.Page(), CWizardTool::kSelectTool);
    ASSERT_EQ(w.wizard->ToolList()->count(), 2);  // defined tools without the reference tool
    w.wizard->ToolList()->setCurrentRow(1);
    w.Next();
    EXPECT_EQ(w.wizard->GetTool(), 2);
    EXPECT_DOUBLE_EQ(w.wizard->SavedHeight(), 2.0);
    EXPECT_TRUE(w.wizard->TestFlags(WTF_RESTORE_HEIGHT));
    EXPECT_EQ(w.library->GetTool(2).Height, 0.0);  // no old length under the Z reading
    w.machine.changer = true;                      // an automatic changer: Next only with the right tool in
    w.machine.currentTool = 1;
    w.RunChange("&Insert Tool");
    // The run has ended, yet the machine reports tool 1 where tool 2 was chosen, so the page holds
    // Next back.
    EXPECT_FALSE(w.NextEnabled());
    w.machine.currentTool = 2;
    w.RunChange("&Insert Tool");
    // The tool 2 line stands twice because the attempt that ended with tool 1 was sent as well.
    EXPECT_EQ(w.machine.lines,
              (std::vector<std::string>{kInsertReference, kRemoveReference, "M6T2                    Q1234",
                                        "M6T2                    Q1234"}));
    w.Next();
    EXPECT_EQ(w.Page(), CWizardTool::kMoveTool);
    w.machine.z = 0.125;
    w.Next();
    EXPECT_EQ(w.Page(), CWizardTool::kComplete);
    EXPECT_TRUE(w.wizard->TestFlags(WTF_LIBRARY_CHANGED));
    // The measured height has replaced the old one, so nothing is left for a cancel to restore.
    EXPECT_FALSE(w.wizard->TestFlags(WTF_RESTORE_HEIGHT));
    bool shown = false;
    for (QLabel* l : w.wizard->currentPage()->findChildren<QLabel*>()) shown |= l->text() == "0.125";
    EXPECT_TRUE(shown);
    w.wizard->button(QWizard::FinishButton)->click();
    EXPECT_TRUE(w.answers.texts.empty());
    CToolLibrary saved;
    saved.Load(w.path);
    EXPECT_DOUBLE_EQ(saved.GetTool(2).Height, 0.125);
    // Deletion comes later through the event loop, so the test waits for the null pointer before
    // checking that the open flag was dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.wizard.isNull(); }, 2000));
    EXPECT_FALSE(w.machine.wizardOpen);
}

// Each block has its own wizard. Back returns to the page the user came from, not to the next
// lower one: tool selection goes back to the welcome page, and the move page to the options when
// the insert page was skipped.
TEST(WizardTool, BackRoutesFollowTheChoices) {
    {
        Wizard w;
        w.wizard->page(CWizardTool::kWelcome)->findChildren<QAbstractButton*>()[1]->click();
        w.Next();
        EXPECT_EQ(w.Page(), CWizardTool::kSelectTool);
        EXPECT_FALSE(w.wizard->TestFlags(WTF_DEFINE_REFERENCE));
        w.wizard->back();
        EXPECT_EQ(w.Page(), CWizardTool::kWelcome);
    }
    {
        Wizard w;
        w.Next();
        w.wizard->currentPage()->findChildren<QAbstractButton*>()[1]->click();  // already inserted
        w.Next();
        EXPECT_EQ(w.Page(), CWizardTool::kMoveReference);
        EXPECT_TRUE(w.wizard->TestFlags(WTF_REFERENCE_PREINSERTED));
        w.wizard->back();
        EXPECT_EQ(w.Page(), CWizardTool::kReferenceOptions);
        EXPECT_EQ(w.machine.jog, (std::vector<bool>{true, false}));  // the jog bar is put back
    }
}

// Next can be pressed after the run, but an empty collet keeps the page and shows the message.
// With COLLET_NO_SENSOR the same press goes on without a second change.
TEST(WizardTool, ReferenceToolMustBeInsertedToGoOn) {
    Wizard w;
    w.machine.changer = true;
    w.machine.collet = COLLET_EMPTY;
    w.Next();
    w.Next();
    w.RunChange("&Insert Reference Tool");
    w.Next();
    EXPECT_EQ(w.Page(), CWizardTool::kInsertReference);
    EXPECT_TRUE(w.answers.Saw("You must insert a tool before you can continue"));
    EXPECT_TRUE(w.PageButton("&Insert Reference Tool")->isEnabled());
    w.machine.collet = COLLET_NO_SENSOR;
    w.Next();
    EXPECT_EQ(w.Page(), CWizardTool::kMoveReference);
}

// Tool 1's height 1.0 is set aside and 0.0 stored while it is measured; reject puts 1.0 back, and
// as no new height was set there is no question about keeping changes.
TEST(WizardTool, CancelOnTheJogPageRestoresTheHeightAndAsksNothing) {
    Wizard w;
    w.ToMoveTool(0);
    EXPECT_EQ(w.Page(), CWizardTool::kMoveTool);
    EXPECT_EQ(w.library->GetTool(1).Height, 0.0);
    w.wizard->reject();
    EXPECT_DOUBLE_EQ(w.library->GetTool(1).Height, 1.0);
    EXPECT_TRUE(w.answers.texts.empty());
}

// No stays on the move page, so the same reading can be tried again; Yes stores it and goes on.
// The 0.125 of the full run brought up no question.
TEST(WizardTool, LargeHeightsAskFirst) {
    Wizard w;
    w.ToMoveTool(0);
    w.machine.z = -4.5;
    w.answers.queued = {shell::IDNO};
    w.Next();
    EXPECT_TRUE(w.answers.Saw("Are you sure you want to set this tool's height to -4.5?"));
    EXPECT_EQ(w.Page(), CWizardTool::kMoveTool);
    w.answers.queued = {shell::IDYES};
    w.Next();
    EXPECT_EQ(w.Page(), CWizardTool::kComplete);
    EXPECT_DOUBLE_EQ(w.library->GetTool(1).Height, -4.5);
}

// Two tools set, then No to keeping the changes: both heights come from the
// file again, into the same library object the program's other parts hold.
TEST(WizardTool, DiscardReloadsTheLibraryInPlace) {
    Wizard w;
    CToolLibrary* held = w.library.get();
    w.ToMoveTool(0);
    w.machine.z = 0.3;
    w.Next();
    w.wizard->currentPage()->findChildren<QAbstractButton*>()[0]->click();  // more tools
    w.Next();
    EXPECT_EQ(w.Page(), CWizardTool::kSelectTool);
    EXPECT_TRUE(w.wizard->TestFlags(WTF_MORE_TOOLS));
    w.wizard->ToolList()->setCurrentRow(1);
    w.Next();
    w.machine.currentTool = 2;
    w.RunChange("&Insert Tool");
    w.Next();
    w.machine.z = 0.7;
    w.Next();
    EXPECT_DOUBLE_EQ(held->GetTool(1).Height, 0.3);
    EXPECT_DOUBLE_EQ(held->GetTool(2).Height, 0.7);
    w.answers.queued = {shell::IDNO};
    w.wizard->reject();
    EXPECT_TRUE(w.answers.Saw("Do you want to keep the tool library changes you made?"));
    EXPECT_EQ(w.library.get(), held);
    EXPECT_DOUBLE_EQ(held->GetTool(1).Height, 1.0);
    EXPECT_DOUBLE_EQ(held->GetTool(2).Height, 2.0);
}

// Back onto the move page clears the height just set, 0.3, to 0.0 and raises the restore flag, the
// same state as on the first arrival there.
TEST(WizardTool, BackFromTheLastPageMeasuresAgain) {
    Wizard w;
    w.ToMoveTool(0);
    w.machine.z = 0.3;
    w.Next();
    w.wizard->back();
    EXPECT_EQ(w.Page(), CWizardTool::kMoveTool);
    EXPECT_EQ(w.library->GetTool(1).Height, 0.0);
    EXPECT_TRUE(w.wizard->TestFlags(WTF_RESTORE_HEIGHT));
}

TEST(WizardTool, LengthsShowWithoutTrailingZeros) {
    struct Case {
        double inches;
        bool metric;
        const char* text;
    };
    for (const Case c : {Case{0.125, false, "0.125"}, Case{2.0, false, "2"}, Case{-0.000001, false, "0"},
                         Case{1.0, true, "25.4"}, Case{0.123456, false, "0.12346"}})
        EXPECT_EQ(wizard_length_text(c.inches, c.metric), c.text) << c.inches;
}

}  // namespace wizard_tool_test

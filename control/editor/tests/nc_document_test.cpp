/*
 * Takes NC programs through their life as documents: files are written to the test folder, opened
 * through the NCDocuments singleton, edited in their view, then saved, reloaded, laid out or
 * autosaved, and the result is compared with the files or the profile. The singleton, the
 * environment and the editor settings outlive a single test, so the windows a test opens have to
 * be gone when its teardown ends. Refusals and questions are checked through the fixture's
 * recorded message boxes. The name rules and the binary check are also called directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QSignalSpy>
#include <filesystem>
#include <thread>

#include "control/editor/dlg_file.h"
#include "control/editor/nc_binary_check.h"
#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_code_colors.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"
#include "control/editor/nc_file_names.h"
#include "control/editor/nc_lexer.h"
#include "control/editor/nc_renumber.h"
#include "control/editor/nc_view.h"
#include "control/editor/tests/editor_test_support.h"
#include "platform/profile/profile_file.h"

namespace {

using editor_test::EditorFixture;

class DocumentTest : public EditorFixture {
protected:
    // The windows go first, while the presenter and the environment are still those of the test:
    // closing a program can involve its autosave copy, and the base TearDown takes the paths for
    // that away.
    void TearDown() override {
        for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames()) delete frame;
        EditorFixture::TearDown();
    }
    CNCDoc* Open(const std::string& path) { return NCDocuments::Instance().OpenDocumentFile(path); }
};

TEST_F(DocumentTest, OpenEditSaveKeepsEveryByteThatWasNotEdited) {
    // In the mixed file each kind of break occurs once, and the new line takes LF, the first one
    // in the file. The NUL case needs explicit lengths, since a plain literal would end at the
    // NUL. The lengths 9 and 13 also take in the literal's terminator, so that file has a second
    // NUL at its end.
    const struct {
        const char* name;
        std::string bytes;
        std::string expected;  // after typing "G90" + the file's own break at the top
    } cases[] = {
        {"crlf", "G0 X1\r\nG1 Y2\r\nM2\r\n", "G90\r\nG0 X1\r\nG1 Y2\r\nM2\r\n"},
        {"lf", "G0 X1\nM2", "G90\nG0 X1\nM2"},
        {"cr", "G0 X1\rM2\r", "G90\rG0 X1\rM2\r"},
        {"mixed", "G0 X1\nG1 Y2\r\nM2\r", "G90\nG0 X1\nG1 Y2\r\nM2\r"},
        {"latin-1", std::string("(Fr\xe4sen \xb5m)\r\nM2"), std::string("G90\r\n(Fr\xe4sen \xb5m)\r\nM2")},
        {"utf-8", "(Fr\xc3\xa4sen)\nM2", "G90\n(Fr\xc3\xa4sen)\nM2"},
        {"nul byte", std::string("G0\0X1\nM2", 9), std::string("G90\nG0\0X1\nM2", 13)},
    };
    // A NUL makes the editor ask first; the operator opens the file anyway.
    presenter.answer = shell::IDYES;
    for (const auto& c : cases) {
        const std::string path = Write(std::string(c.name) + ".nc", c.bytes);
        // The recorded texts pile up over the loop, so each case counts only the boxes added by
        // its own opening.
        const size_t asked = presenter.texts.size();
        CNCDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr) << c.name;
        EXPECT_EQ(presenter.texts.size() - asked, std::string(c.name) == "nul byte" ? 1u : 0u) << c.name;
        EXPECT_EQ(doc->View()->SaveBytes(), c.bytes) << c.name;
        EXPECT_FALSE(doc->IsModified());
        doc->View()->setCursorPosition(0, 0);
        doc->View()->insert("G90");
        // insert leaves the caret in place, so it is moved to position 3, just behind G90.
        // SCI_NEWLINE then adds the break of the editor's current end-of-line mode, which shows
        // whether opening set that mode from the file.
        doc->View()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 3L);
        doc->View()->SendScintilla(QsciScintillaBase::SCI_NEWLINE);
        EXPECT_TRUE(doc->IsModified()) << c.name;
        EXPECT_TRUE(doc->ShowsMod());
        ASSERT_TRUE(doc->Save()) << c.name;
        EXPECT_EQ(Read(path), c.expected) << c.name;
        EXPECT_FALSE(doc->IsModified());
    }
}

TEST_F(DocumentTest, SaveIsAtomicAndAReadOnlyFileIsReportedAndKeptModified) {
    const std::string path = Write("locked.nc", "G0 X1\n");
    CNCDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    doc->View()->insert("G91 ");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // A failed save has to leave three things behind: a message naming the file, the modified mark
    // and the old bytes on disk. The edit then still exists only in the view, and the mark is what
    // tells the operator so.
    EXPECT_FALSE(doc->Save());
    ASSERT_EQ(presenter.texts.size(), 1u);
    EXPECT_NE(presenter.texts[0].find("locked.nc"), std::string::npos);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Read(path), "G0 X1\n");
    // The file vanished meanwhile: the save creates it again.
    std::filesystem::remove(path);
    EXPECT_TRUE(doc->Save());
    EXPECT_EQ(Read(path), "G91 G0 X1\n");
    // Neither the refused save nor the successful one may leave a temporary file in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(DocumentTest, SaveAsOfAnUntitledProgramProposesAShortNameWithTheDefaultExtension) {
    CMDIOwnerDrawChildWnd* frame = NCDocuments::Instance().NewDocument();
    CNCDoc* doc = frame->Document();
    doc->SetTitle("PART #2");
    doc->View()->insert("G0 X1");
    promptAnswer = (folder / "PART.NC").string();
    ASSERT_TRUE(doc->SaveAs());
    ASSERT_EQ(prompts.size(), 1u);
    // The title "PART #2" loses everything from the blank on before the extension is added.
    EXPECT_EQ(prompts[0].proposedName, "PART.NC");
    EXPECT_EQ(doc->PathName(), promptAnswer);
    EXPECT_EQ(doc->Title(), "PART.NC");
    EXPECT_EQ(Read(promptAnswer), "G0 X1");
    promptAnswer.clear();  // cancelled: nothing changes
    doc->View()->insert("G1 ");
    // An empty path from the prompt counts as cancelled, so SaveAs reports false and the edit
    // stays marked as unsaved.
    EXPECT_FALSE(doc->SaveAs());
    EXPECT_TRUE(doc->IsModified());
}

// The second argument is the index of the chosen file filter. The rule applies to a name ending in
// FNC under either filter, and to a name without extension only under filter 2: PART1 passes with
// 1 and fails with 2, while PART1.NC passes with 2. Letter case does not matter, and O0000 lies
// outside the range. A proposed name is cut to eight characters before its extension.
TEST_F(DocumentTest, TheFanucNameRuleAcceptsOnlyO0001ToO9999) {
    EXPECT_TRUE(fanuc_save_name_ok("/p/O0012.FNC", 1));
    EXPECT_TRUE(fanuc_save_name_ok("/p/o0012.fnc", 1));
    EXPECT_FALSE(fanuc_save_name_ok("/p/PART1.FNC", 1));
    EXPECT_FALSE(fanuc_save_name_ok("/p/O0000.FNC", 1));
    EXPECT_FALSE(fanuc_save_name_ok("/p/PART1", 2));
    EXPECT_TRUE(fanuc_save_name_ok("/p/PART1", 1));
    EXPECT_TRUE(fanuc_save_name_ok("/p/PART1.NC", 2));
    EXPECT_EQ(propose_save_name("LONGPROGRAMNAME", "NC"), "LONGPROG.NC");
}

// The name is judged as typed: under the emulated control's filter a name
// without extension is one of its programs and is saved as such.
TEST_F(DocumentTest, TheSaveDialogRefusesNamesTheEmulatedControlCannotLoad) {
    // A typed extension wins over the filter: PART1.NC is accepted under filter 2, and PART1.FNC
    // is refused under filter 1. Without one, the filter decides: O0012 becomes O0012.FNC under
    // filter 2, and PART1 gets the default extension NC under filter 1.
    const struct {
        int filter;
        const char* typed;
        const char* saved;  // nullptr: refused, the dialog stays open
    } cases[] = {
        {2, "PART1", nullptr},    {2, "o0000", nullptr},     {2, "O0012", "O0012.FNC"},     {2, "PART1.NC", "PART1.NC"},
        {1, "PART1", "PART1.NC"}, {1, "PART1.FNC", nullptr}, {3, "O0012.fnc", "O0012.fnc"},
    };
    nc_doc_environment().defaultExt = "NC";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << " " << c.typed);
        presenter.texts.clear();
        CDlgFile dialog(false, {}, nullptr);
        dialog.setDirectory(QString::fromStdString(folder.string()));
        dialog.SelectFilterIndex(c.filter);
        dialog.selectFile(c.typed);
        dialog.show();
        QApplication::processEvents();
        dialog.accept();
        if (!c.saved) {
            // A refused accept does not finish the dialog, so result() still holds its starting
            // value, which equals Rejected. The recorded message is what shows that the name was
            // really judged.
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            ASSERT_EQ(presenter.texts.size(), 1u);
            EXPECT_EQ(presenter.texts[0], kInvalidFanucName);
            continue;
        }
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(presenter.texts.empty());
        ASSERT_FALSE(dialog.selectedFiles().isEmpty());
        EXPECT_EQ(std::filesystem::path(dialog.selectedFiles().first().toStdString()).filename(), c.saved);
    }
}

TEST_F(DocumentTest, AWordIsColouredByItsAddressLetterAndCommentsByTheCommentColour) {
    const std::string line = "N10 G1 X1.5 B2 XA (cut) M3";
    const std::string path = Write("colours.nc", line + "\n");
    CNCDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    CNCLEditView* view = doc->View();
    view->resize(600, 300);
    view->show();
    QApplication::processEvents();
    // Scintilla styles text only as far as it has to for painting; this call styles from the start
    // to the end of the text at once, so the styles can be read without waiting for a paint.
    view->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    auto colourAt = [&](const char* word) {
        // The program starts with this line, so an offset in the string is also the byte position
        // in the view. find takes the first match, so a word in the line must not occur earlier as
        // part of another.
        return view->StyleColor(view->StyleAt(static_cast<int32_t>(line.find(word))));
    };
    const QColor normal = view->StyleColor(NCLexer::kNormalStyle);
    EXPECT_EQ(colourAt("N10"), QColor(0, 0, 128));
    EXPECT_EQ(colourAt("G1"), QColor(0, 0, 255));
    EXPECT_EQ(colourAt("X1.5"), QColor(0, 0, 0));
    // Black could also be the colour of normal text, so the style number is checked as well: a
    // coloured word has the style 1 + its colour index.
    EXPECT_EQ(view->StyleAt(static_cast<int32_t>(line.find("X1.5"))), 1 + code_color_index('X'));
    EXPECT_EQ(colourAt("B2"), normal);
    EXPECT_EQ(view->StyleAt(static_cast<int32_t>(line.find("XA"))), NCLexer::kNormalStyle);
    EXPECT_EQ(colourAt("(cut)"), QColor(0, 128, 0));
    EXPECT_EQ(colourAt("M3"), QColor(255, 128, 0));
    // Without syntax colouring everything is drawn in the normal colour.
    editor_settings().showSyntax = 0;
    // The styles keep their old colours until RefreshColors applies the changed setting.
    view->RefreshColors();
    EXPECT_EQ(colourAt("G1"), normal);
    EXPECT_EQ(colourAt("(cut)"), normal);
    // The fixture does not reset the editor settings, so the test puts this one back for those
    // that follow.
    editor_settings().showSyntax = 1;
    view->RefreshColors();
}

TEST_F(DocumentTest, RenumberingReplacesTheTextAndMarksTheDocumentModified) {
    const std::string path = Write("renum.nc", "G1X1Y2\r\nN5 G0\r\n");
    CNCDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    RenumberSettings s;
    s.nWords = RenumberSettings::kRenumber;
    s.blanks = RenumberSettings::kInsertBlanks;
    s.start = 10;
    s.increment = 10;
    EXPECT_TRUE(doc->Renumber(s));
    // The old N5 is replaced, not kept: the lines get 10 and 10 + 10 = 20. Blanks are put between
    // the words of the first line, and the CRLF breaks survive.
    EXPECT_EQ(doc->View()->SaveBytes(), "N10 G1 X1 Y2\r\nN20 G0\r\n");
    EXPECT_TRUE(doc->IsModified());
    // The renumbered text passes through TEMP.000 in the data folder, which must be removed once
    // the text is loaded.
    EXPECT_FALSE(std::filesystem::exists(folder / "TEMP.000"));
    // TEMP.000 cannot be written: the text stays and the operator is told.
    nc_doc_environment().dataFolder = (folder / "missing" / "folder").string();
    s.start = 100;
    EXPECT_FALSE(doc->Renumber(s));
    EXPECT_EQ(doc->View()->SaveBytes(), "N10 G1 X1 Y2\r\nN20 G0\r\n");
    ASSERT_FALSE(presenter.texts.empty());
    // rfind with position 0 is a test for the beginning of the text; what follows in the message
    // is left open.
    EXPECT_EQ(presenter.texts.back().rfind("Unable to reload modified file.", 0), 0u);
}

TEST_F(DocumentTest, ARunningDocumentIsLockedCannotCloseAndCannotBeReloaded) {
    const std::string path = Write("run.nc", "G0 X1\n");
    CNCDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    // Running locks the view without counting as an edit, so LOCK shows and MOD does not. Both
    // ways of losing the text, closing the window and loading the file again, are refused while it
    // lasts.
    doc->SetRunning(true);
    EXPECT_TRUE(doc->ShowsLock());
    EXPECT_FALSE(doc->ShowsMod());
    EXPECT_EQ(CNCDoc::RunningDocument(), doc);
    auto* frame = qobject_cast<CMDIOwnerDrawChildWnd*>(doc->parent());
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(presenter.texts.back(), "You can't close a file while it is in use!");
    // The refusal returns null although the program is open, unlike the opening of an idle
    // program, which returns its document.
    EXPECT_EQ(Open(path), nullptr);
    EXPECT_EQ(presenter.texts.back(),
              "This file is currently in use. Stop running or verifying it if you want to reload it.");
    doc->SetRunning(false);
    EXPECT_FALSE(doc->ShowsLock());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(CNCDoc::RunningDocument(), nullptr);
}

TEST_F(DocumentTest, OpeningAnOpenFileAsksOnlyWhenSomethingWouldBeLost) {
    const std::string path = Write("twice.nc", "G0 X1\n");
    CNCDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    // With no edit in the view and no newer file on disk there is nothing to lose, so the same
    // document comes back without a question.
    EXPECT_EQ(Open(path), doc);  // unchanged on both sides: just activated
    EXPECT_TRUE(presenter.texts.empty());

    doc->View()->insert("G91 ");
    presenter.answer = shell::IDNO;
    EXPECT_EQ(Open(path), doc);  // No keeps the changed copy
    ASSERT_EQ(presenter.texts.size(), 1u);
    EXPECT_EQ(presenter.texts[0].rfind("File " + path + " is already open.", 0), 0u);

    // The document is made to remember an older file time than the disk has, so the file looks
    // newer without being rewritten. With the unsaved edit still there, both sides now differ.
    doc->SetFileTime(doc->FileTime() - 1000000000);  // the disk copy is newer
    presenter.answer = shell::IDYES;
    // A reload may hand back another document object, so only the returned pointer is used from
    // here on. The window count shows that the old window was replaced, not joined by a second
    // one.
    CNCDoc* reloaded = Open(path);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(presenter.texts.back().find("on disk is newer. If you load the new file"), std::string::npos);
    EXPECT_EQ(reloaded->View()->SaveBytes(), "G0 X1\n");
    EXPECT_EQ(NCDocuments::Instance().Frames().size(), 1u);
}

TEST_F(DocumentTest, TheUntitledStartUpProgramGivesWayToTheFirstFileOpened) {
    QMdiArea area;
    NCDocuments::Instance().SetMdiArea(&area);
    NCDocuments::Instance().NewDocument();
    CNCDoc* doc = Open(Write("first.nc", "G0\n"));
    ASSERT_NE(doc, nullptr);
    // The replaced window is deleted through the event queue. No event loop runs in the test, so
    // the deferred deletions are carried out by hand before the windows are counted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(NCDocuments::Instance().Frames().size(), 1u);
    EXPECT_EQ(NCDocuments::Instance().Frames()[0]->Document(), doc);
    // The area is a local of this test, so the singleton must let go of it before it is destroyed.
    NCDocuments::Instance().SetMdiArea(nullptr);
    // Inside an MDI area a frame sits in a subwindow; deleting that parent deletes the frame with
    // it and leaves none for TearDown.
    for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames()) delete frame->parentWidget();
}

TEST_F(DocumentTest, LayoutKeepsFilesOfNamedWindowsAndReopensThem) {
    const std::string a = Write("a.nc", "G0\n");
    Open(a);
    NCDocuments::Instance().NewDocument();  // untitled: not written
    // The result counts the entries written, so the untitled window does not show up in it.
    EXPECT_EQ(NCDocuments::Instance().SaveLayout(nc_doc_environment().profilePath, 0), 1);
    // The windows are removed so that finding the path again below proves that it was reopened.
    for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames()) delete frame;
    EXPECT_EQ(NCDocuments::Instance().ReopenDocuments(nc_doc_environment().profilePath), 1);
    ASSERT_NE(NCDocuments::Instance().FindByPath(a), nullptr);
    // The entries went with their use: a start that does not close in order reopens nothing.
    EXPECT_EQ(NCDocuments::Instance().ReopenDocuments(nc_doc_environment().profilePath), 0);
}

// A layout saved during the session (a copy of the configuration) must not
// outlive the programs closed after it: the save at exit is what counts.
TEST_F(DocumentTest, ALaterLayoutWithFewerProgramsDropsTheEarlierEntries) {
    const std::string profilePath = nc_doc_environment().profilePath;
    const std::string a = Write("a.nc", "G0\n");
    for (const std::string& path : {a, Write("b.nc", "G1\n"), Write("c.nc", "G2\n")}) Open(path);
    EXPECT_EQ(NCDocuments::Instance().SaveLayout(profilePath, 0), 3);
    // The program kept is the first one opened, so the second layout needs only NCDOC0, and the
    // entries of the other two are left over from the first.
    for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames())
        if (frame->Document()->PathName() != a) delete frame;
    EXPECT_EQ(NCDocuments::Instance().SaveLayout(profilePath, 0), 1);
    for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames()) delete frame;

    const platform::ProfileFile profile(profilePath);
    for (const char* section : {"NCDOC1", "NCDOC2"}) {
        // The default is "-", so an empty result means that the old entry was blanked.
        EXPECT_EQ(profile.GetString(section, "WindowPos", "-"), "") << section;
        EXPECT_EQ(profile.GetString(section, "FilePath", "-"), "") << section;
    }
    EXPECT_EQ(NCDocuments::Instance().ReopenDocuments(profilePath), 1);
    ASSERT_EQ(NCDocuments::Instance().Frames().size(), 1u);
    EXPECT_EQ(NCDocuments::Instance().Frames()[0]->Document()->PathName(), a);
}

// The saved placement holds the window's normal rectangle whatever its state,
// so a window restored maximised still returns to its own size.
TEST_F(DocumentTest, TheLayoutKeepsTheNormalRectangleOfAProgramWindow) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    NCDocuments::Instance().SetMdiArea(&area);
    const std::string profilePath = nc_doc_environment().profilePath;
    const QRect normal(10, 20, 300, 200);
    // The last four numbers are left, top, left + width and top + height: 10 + 300 = 310 and 20 +
    // 200 = 220. QRect::right() would give 309. The minimised window is written with the same
    // values as the normal one.
    const struct {
        const char* name;
        void (QWidget::*show)();
        const char* expected;
    } cases[] = {
        {"normal", &QWidget::showNormal, "0,1,-1,-1,-1,-1,10,20,310,220"},
        {"maximised", &QWidget::showMaximized, "2,3,-1,-1,-1,-1,10,20,310,220"},
        {"minimised", &QWidget::showMinimized, "0,1,-1,-1,-1,-1,10,20,310,220"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(Open(Write("w.nc", "G0\n")), nullptr);
        QWidget* window = NCDocuments::Instance().Frames()[0]->parentWidget();
        // The normal rectangle has to be set before the state changes, since that is what the
        // window falls back to.
        window->setGeometry(normal);
        (window->*c.show)();
        NCDocuments::Instance().SaveLayout(profilePath, 0);
        EXPECT_EQ(platform::ProfileFile(profilePath).GetString("NCDOC0", "WindowPos", ""), c.expected) << c.name;
        // Removing the subwindow with its frame makes the next round's program Frames()[0] again.
        delete window;
    }

    // Restored as the main frame places it: the normal rectangle, then maximised.
    const QRect restored(30, 40, 250, 150);
    // Stands in for the main frame's placing. It ignores the saved string and uses a rectangle of
    // its own, so the second save cannot pass by repeating the old values.
    const auto place = [&](QWidget* window, const std::string&) {
        window->setGeometry(restored);
        window->showMaximized();
    };
    ASSERT_EQ(NCDocuments::Instance().ReopenDocuments(profilePath, place), 1);
    QWidget* window = NCDocuments::Instance().Frames()[0]->parentWidget();
    ASSERT_TRUE(window->isMaximized());
    NCDocuments::Instance().SaveLayout(profilePath, 0);
    // The window is still maximised here, yet its normal rectangle is written: 30 + 250 = 280 and
    // 40 + 150 = 190.
    EXPECT_EQ(platform::ProfileFile(profilePath).GetString("NCDOC0", "WindowPos", ""), "2,3,-1,-1,-1,-1,30,40,280,190");
    window->showNormal();
    EXPECT_EQ(window->geometry(), restored);
    delete window;
    NCDocuments::Instance().SetMdiArea(nullptr);
}

TEST_F(DocumentTest, LockFilesOpensReadOnlyAndAutosaveKeepsTheModifiedMark) {
    nc_doc_environment().lockFiles = true;
    nc_doc_environment().autoSaveDir = (folder / "auto").string();
    CNCDoc* doc = Open(Write("lock.nc", "G0\n"));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->ShowsLock());
    // ReplaceSelection respects the lock, so the same call has no effect here and goes through
    // after ToggleLock.
    doc->View()->ReplaceSelection("G1 ");  // typed: refused while locked
    EXPECT_FALSE(doc->IsModified());
    doc->ToggleLock();
    doc->View()->ReplaceSelection("G1 ");
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(NCDocuments::Instance().AutoSaveDocuments());
    EXPECT_EQ(Read((folder / "auto" / "lock.bak").string()), "G1 G0\n");
    // Two separate marks are kept: one against the program's own file, which stays set because
    // that file was not written, and one against the autosave copy, which is cleared.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->ChangedSinceAutosave());
    // The caret stands behind the three typed characters. The line is shown from 1 and the column
    // from 0.
    EXPECT_EQ(doc->CaretIndicator(), "     1 :      3");
}

// A program opened from where its autosave copy goes: the copy it recovers
// work from, or a folder and extension that autosave shares with the programs.
TEST_F(DocumentTest, AProgramWhoseAutosaveCopyIsItsOwnFileKeepsThatFile) {
    // The paths collide in two ways: the opened file is itself a .bak copy, or autosave uses the
    // programs' own extension. Each is tried with saving and with closing, since both are moments
    // at which a copy that is no longer needed would be deleted.
    const struct {
        const char* file;
        const char* autoSaveExt;
        bool save;  // else closed without saving
        const char* expected;
    } cases[] = {
        {"PART.bak", "bak", true, "G90 G0 X1\n"},
        {"PART.bak", "bak", false, "G0 X1\n"},
        {"PART.NC", "NC", true, "G90 G0 X1\n"},
        {"PART.NC", "NC", false, "G0 X1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.save ? " saved" : " closed"));
        nc_doc_environment().autoSaveDir = folder.string();
        nc_doc_environment().autoSaveExt = c.autoSaveExt;
        const std::string path = Write(c.file, "G0 X1\n");
        CNCDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(NCDocuments::Instance().GetAutoSavePath(*doc), path);
        doc->View()->ReplaceSelection("G90 ");
        // Autosave still reports success although it leaves this program out, and the modified
        // mark stays as a sign that the edit is not on disk.
        EXPECT_TRUE(NCDocuments::Instance().AutoSaveDocuments());
        EXPECT_EQ(Read(path), "G0 X1\n");  // the unsaved edit stays out of the file
        EXPECT_TRUE(doc->IsModified());
        if (c.save) {
            EXPECT_TRUE(doc->Save());
        }
        for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames()) delete frame;
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(Read(path), c.expected);
    }
}

// Another program's autosave copy: saved over by Save As, or open beside it.
TEST_F(DocumentTest, AnAutosaveCopyThatIsAnOpenProgramsFileIsNeitherWrittenNorDeleted) {
    std::filesystem::create_directories(folder / "programs");
    nc_doc_environment().autoSaveDir = folder.string();
    const std::string copy = (folder / "PART.bak").string();
    CNCDoc* part = Open(Write("programs/PART.NC", "G0 X1\n"));
    ASSERT_NE(part, nullptr);
    part->View()->ReplaceSelection("G90 ");
    ASSERT_TRUE(NCDocuments::Instance().AutoSaveDocuments());
    ASSERT_EQ(Read(copy), "G90 G0 X1\n");
    promptAnswer = copy;
    // The save target is the program's own autosave copy. A save normally ends by removing that
    // copy, which here would delete the file just written.
    ASSERT_TRUE(part->SaveAs());
    EXPECT_EQ(Read(copy), "G90 G0 X1\n");

    // The original opened beside its recovered copy.
    CNCDoc* original = Open((folder / "programs/PART.NC").string());
    // PART.NC again has PART.bak as its autosave path, but that file now belongs to the other open
    // program. So neither the autosave nor the clean-up after saving or closing may touch it.
    ASSERT_NE(original, nullptr);
    original->View()->ReplaceSelection("G91 ");
    EXPECT_TRUE(NCDocuments::Instance().AutoSaveDocuments());
    EXPECT_TRUE(original->Save());
    for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames()) delete frame;
    EXPECT_EQ(Read(copy), "G90 G0 X1\n");
    EXPECT_EQ(Read((folder / "programs/PART.NC").string()), "G91 G0 X1\n");
}

// Programs of the same name in different folders share one autosave copy.
TEST_F(DocumentTest, ASharedAutosaveCopyGoesOnlyWithTheLastDocumentThatWroteIt) {
    std::filesystem::create_directories(folder / "a");
    std::filesystem::create_directories(folder / "b");
    nc_doc_environment().autoSaveDir = (folder / "saves").string();
    const std::string copy = (folder / "saves/PART.bak").string();
    CNCDoc* a = Open(Write("a/PART.NC", "G0 X1\n"));
    CNCDoc* b = Open(Write("b/PART.NC", "G0 Y1\n"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->View()->ReplaceSelection("(A)");
    b->View()->ReplaceSelection("(B)");
    ASSERT_TRUE(NCDocuments::Instance().AutoSaveDocuments());
    // Both programs are written to the same path one after the other, so the copy ends up with the
    // text of B, the later one.
    ASSERT_EQ(Read(copy), "(B)G0 Y1\n");
    EXPECT_TRUE(a->Save());
    EXPECT_EQ(Read(copy), "(B)G0 Y1\n");  // B's changes are still covered

    // A writes the copy last, then saves: B's changes are written again.
    a->View()->ReplaceSelection("(A2)");
    ASSERT_TRUE(NCDocuments::Instance().AutoSaveDocuments());
    // B has not changed since the last pass and is skipped, so A's text is now the one in the
    // copy.
    ASSERT_EQ(Read(copy), "(A)(A2)G0 X1\n");
    EXPECT_TRUE(a->Save());
    EXPECT_FALSE(std::filesystem::exists(copy));
    // The removed copy had once covered B's edit too, so B is marked as changed again. Without
    // that, the next pass would skip B and leave its edit with no copy.
    EXPECT_TRUE(b->ChangedSinceAutosave());
    ASSERT_TRUE(NCDocuments::Instance().AutoSaveDocuments());
    EXPECT_EQ(Read(copy), "(B)G0 Y1\n");
    EXPECT_TRUE(b->Save());
    EXPECT_FALSE(std::filesystem::exists(copy));
}

}  // namespace

namespace {

TEST(BinaryCheck, NulBytesOrMostlyNonTextAreBinaryAndProgramsInAnyEncodingAreText) {
    struct Case {
        std::string bytes;
        bool binary;
    };
    // One NUL among seven bytes is enough. Otherwise the share counts: in the control character
    // case 8 of 14 bytes are not text. Bytes above 0x7F are accepted as part of valid UTF-8 or
    // when they are few, but not when the content consists of nothing else. A form feed and an
    // empty file count as text.
    const Case cases[] = {
        {"G90 G20\r\nG0 X1 Y2\r\n\f", false},
        {"(Fr\xC3\xA4se \xC3\xA0 10 mm)\nG1 X1\n", false},   // UTF-8
        {"(Fr\xE4se)\nG1 X1 F20\nM2\n", false},              // one Latin-1 byte
        {std::string("G0 X1\0\n", 7), true},                 // a NUL anywhere
        {"\x01\x02\x03\x04G0 X1\n\x05\x06\x07\x08", true},   // control characters
        {"\xFF\xD8\xFF\xE0\x89\x9A\xB0\xC1\xFE\xA7", true},  // no text at all
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(bytes_look_binary(c.bytes), c.binary) << c.bytes;
}

}  // namespace

// The POSITION and PROGRAM screens in the emulation's real frame, offscreen:
// the CRT pane's editor is the program editor window, the EDIT page fills
// it with the program in the scheme's colours and gives it the data area,
// and its edits write the word under the cursor after an accented comment.

#include <QApplication>
#include <functional>

#include <gtest/gtest.h>

#include "control/emulation/ui/emul_frame.h"
#include "control/emulation/ui/emul_prog.h"
#include "control/emulation/ui/emul_view_scrn.h"
#include "control/emulation/ui/tests/emul_screen_fixture.h"
#include "control/panels/grid/vs_flex_grid.h"

namespace {

using namespace emul;

class EmulScreensInFrame : public emul_test::ScreenFixture {
protected:
    void TearDown() override {
        frame.reset();
        ScreenFixture::TearDown();
    }
    CEmulFrame& Show(int screen, int mode) {
        doc = std::make_unique<CEmulDoc>(paths, ctx, host, make_emul_screen);
        doc->OnNewDocument();
        EmulFrameWiring wiring;
        wiring.running = [this] { return ctx->HasRunFlags(RUN_RUNNING); };
        frame = std::make_unique<CEmulFrame>(*doc, 0, wiring);
        frame->resize(1000, 700);
        frame->show();
        QApplication::processEvents();
        doc->SetScreen(screen, mode, true);
        QApplication::processEvents();
        return *frame;
    }
    std::unique_ptr<CEmulFrame> frame;
};

TEST_F(EmulScreensInFrame, EditPageFillsTheProgramEditor) {
    WriteProgram("O0001.FNC", "O0001 ;\nN10 G00 X1. ;");
    CEmulFrame& f = Show(SCREEN_PROGRAM, MODE_EDIT);
    CEmulViewScrn* view = f.ScreenView();
    auto* editor = dynamic_cast<CEmulProg*>(view->ProgramEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->AllBytes(), "O0001 ;\nN10 G00 X1. ;\n%\n");
    EXPECT_EQ(editor->SelectedText(), "O0001");
    EXPECT_GT(editor->height(), 100);
    EXPECT_EQ(editor->CurrentFont().pixelSize(), -fitted_font_height(editor->height(), 11));
    EXPECT_EQ(editor->paper().rgb() & 0xFFFFFF, QColor(0, 0, 0).rgb() & 0xFFFFFF);

    // Leaving the page gives the editor's place back to the grid.
    doc->SetScreen(SCREEN_POSITION, MODE_EDIT, true);
    QApplication::processEvents();
    EXPECT_EQ(editor->height(), 0);
}

TEST_F(EmulScreensInFrame, EditsAfterAnAccentedCommentChangeTheWordUnderTheCursor) {
    constexpr int kAlter = 1109, kDelete = 1126, kRight = 1152;
    const std::string umlaut = "\xC3\x9C";  // two bytes, one character
    WriteProgram("O0001.FNC", "N10 (" + umlaut + "BER) X5 ;\nN20 Y3 ;");
    Show(SCREEN_PROGRAM, MODE_EDIT);
    EmulWordEditor& editor = *frame->ScreenView()->ProgramEditor();
    // The editor holds the blocks as read: "N10 ( ÜBER) X5 ;".
    Keys(kRight, 3);
    ASSERT_EQ(editor.SelectedText(), "X5");
    Type("Y7");
    Key(kAlter);
    EXPECT_EQ(ReadProgram("O0001.FNC"), "N10 ( " + umlaut + "BER) Y7 ;\nN20 Y3 ;");
    EXPECT_EQ(editor.SelectedText(), "Y7");
    Key(kDelete);
    EXPECT_EQ(ReadProgram("O0001.FNC"), "N10 ( " + umlaut + "BER) ;\nN20 Y3 ;");
}

TEST_F(EmulScreensInFrame, PositionStatusLinesFillTheirLines) {
    CEmulFrame& f = Show(SCREEN_POSITION, MODE_JOG);
    // The info and key-in lines are rebuilt with the feed and the times: their
    // one row must fill the line again, or font 10 is cut at the bottom.
    for (PaneControl line : {CTRL_INFO, CTRL_KEYIN}) {
        CVSFlexGrid* grid = f.ScreenView()->GridControl(line);
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->rowHeight(0), grid->GetClientHeight()) << line;
    }
}

// Every screen rebuilds the key-in line (and the plain info line) on each
// change of screen or mode and whenever the key-in is cleared: the new row
// must fill the line, or the typed text and its prompt are cut.
TEST_F(EmulScreensInFrame, OneRowLinesFillTheirLinesAfterEachRebuild) {
    CEmulFrame& f = Show(SCREEN_OFFSET, MODE_JOG);
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"offset screen", [] {}},
        {"system screen", [this] { doc->SetScreen(SCREEN_SYSTEM, MODE_JOG, true); }},
        {"message screen", [this] { doc->SetScreen(SCREEN_MESSAGE, MODE_JOG, true); }},
        {"mode change", [this] { doc->SetScreen(SCREEN_MESSAGE, MODE_MDI, true); }},
        {"back to offsets", [this] { doc->SetScreen(SCREEN_OFFSET, MODE_MDI, true); }},
        {"key-in cleared", [this] { doc->Screen()->ClearKeyIn(); }},
    };
    for (const auto& [step, act] : steps) {
        act();
        QApplication::processEvents();
        for (PaneControl line : {CTRL_INFO, CTRL_KEYIN}) {
            CVSFlexGrid* grid = f.ScreenView()->GridControl(line);
            ASSERT_NE(grid, nullptr);
            ASSERT_EQ(grid->rowCount(), 1) << step;
            EXPECT_EQ(grid->rowHeight(0), grid->GetClientHeight()) << step << " line " << line;
        }
    }
    EXPECT_GT(f.ScreenView()->GridControl(CTRL_KEYIN)->GetClientHeight(), 0);
}

}  // namespace

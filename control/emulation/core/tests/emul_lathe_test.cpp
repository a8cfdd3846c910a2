// The lathe build of the emulated control: its operator panel jogs Z and X
// from the 3 x 3 block (corners blank), the hand wheel follows the
// remembered key, and its GRAPH screen keeps to the path chapters over the
// turning verification, without the mill's pan and zoom.

#include <gtest/gtest.h>

#include <numeric>

#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_key_faces.h"
#include "control/emulation/core/emul_lathe_build.h"
#include "control/emulation/core/emul_screen_keys.h"
#include "control/emulation/core/emul_scrn_graph.h"
#include "control/emulation/core/tests/emul_fixture.h"
#include "control/emulation/core/tests/emul_recording_main_window.h"

namespace lathe_emulation_test {

using namespace emul;

// An empty list gives "", so a key without effect is written as an empty string in the tables.
std::string events_of(const std::vector<std::string>& events) {
    return std::accumulate(events.begin(), events.end(), std::string(),
                           [](std::string a, const std::string& b) { return a.empty() ? b : a + "; " + b; });
}

class EmulLathe : public emul_test::EmulFixture {
protected:
    // The lathe settings are installed before the mill starts and before a test opens its
    // document. The hook captures this fixture and counts its calls in darkened.
    void SetUp() override {
        EmulFixture::SetUp();
        LatheEmulation lathe;
        lathe.on = true;
        lathe.darkenTurnVerify = [this] { ++darkened; };
        set_lathe_emulation(std::move(lathe));
        StartSampleMill();
        Home();
    }
    void TearDown() override {
        // The settings live outside the fixture, so they are put back to the default here; left in
        // place they would turn later tests into lathe tests and keep a hook that points to a
        // destroyed fixture.
        set_lathe_emulation({});
        EmulFixture::TearDown();
    }
    // The document over a pane whose main window is held in memory.
    void OpenWithPane() {
        WriteIni("[GENERAL]\nSCREEN=0\nMODE=4\n");
        // No screen factory is passed, unlike in Open(), so the document builds its real screens,
        // which the GRAPH test needs.
        doc = std::make_unique<CEmulDoc>(paths, ctx, host);
        // The pane is attached before the first screen is set, so that this screen already has
        // somewhere to draw.
        doc->SetScreenView(&pane);
        doc->OnNewDocument();
        doc->SetScreen(doc->m_nScreen, doc->m_nMode, true);
        pane.Memory(CTRL_DATA).SetClientSize(4000, 3000);
    }
    void Soft(int index) { Key(kKeySoft0 + index); }
    int Chapter() { return doc->Screen()->GetChapter(); }

    // The document is given this pane's address. Derived members are destroyed before those of the
    // base, so the document must be reset in TearDown, while the pane still exists.
    emul_test::PaneWithMainWindow pane;
    int darkened = 0;
};

// On the mill key 1218 sends jog 1073 and 1235 sends 1082; here 1218 sends 1080, 1082 has moved to
// 1236, and the four corner keys send nothing.
TEST_F(EmulLathe, JogKeysSendZAndXAndTheCornersNothing) {
    Open();
    doc->m_nMode = 4;  // JOG
    const struct {
        int key;
        const char* events;
    } cases[] = {
        {1218, "jog 1080 1"}, {1236, "jog 1082 1"}, {1226, "jog 1078 1"}, {1228, "jog 1075 1"},
        {1217, ""},           {1219, ""},           {1235, ""},           {1237, ""},
    };
    for (const auto& c : cases) {
        host.events.clear();
        Key(c.key, 1);
        EXPECT_EQ(events_of(host.events), c.events) << c.key;
    }
}

// The faces must be the same with two and with four axes, so the lathe block does not depend on
// the axis count. Blank corners share faces 403 and 404, with no lit face and no label.
TEST_F(EmulLathe, TheJogBlockShowsZAndXFacesWhateverTheAxisCount) {
    const struct {
        int key, normal, pressed, lit;
        const char* label;
    } faces[] = {{1218, 619, 620, 676, "+X"}, {1226, 623, 624, 679, "-Z"}, {1228, 613, 614, 680, "+Z"},
                 {1236, 617, 618, 675, "-X"}, {1217, 403, 404, 0, ""},     {1235, 403, 404, 0, ""},
                 {1237, 403, 404, 0, ""}};
    for (int axes : {2, 4})
        for (const auto& f : faces) {
            const KeyFace face = key_face(f.key, axes);
            EXPECT_EQ(face.normal, f.normal) << f.key << " on " << axes;
            EXPECT_EQ(face.pressed, f.pressed) << f.key;
            EXPECT_EQ(face.lit, f.lit) << f.key;
            EXPECT_EQ(face.label, f.label) << f.key;
        }
    EXPECT_EQ(key_face(1227, 2).normal, 627) << "the centre stays the mill's";
}

// The remembered key chooses only the axis and the sign of the step chooses the direction: after
// 1226, the -Z key, a forward step still gives 1075, the command of the +Z key. A corner maps to 0
// both ways.
TEST_F(EmulLathe, TheHandWheelJogsTheRememberedAxis) {
    const struct {
        int key, forward, backward;
    } cases[] = {{1226, 1075, 1078}, {1228, 1075, 1078}, {1218, 1080, 1082}, {1236, 1080, 1082}, {1217, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CEmulDoc::MapWheelJogKey(c.key, 1), c.forward) << c.key;
        EXPECT_EQ(CEmulDoc::MapWheelJogKey(c.key, -1), c.backward) << c.key;
    }
    Open();
    doc->m_nMode = 6;  // hand wheel
    Key(1226, 1);
    // Clears the list after the axis key, so that only the two wheel steps are compared.
    host.events.clear();
    doc->WheelStep(1);
    doc->WheelStep(-1);
    EXPECT_EQ(events_of(host.events), "jog 1075 1; jog 1078 1");
}

TEST_F(EmulLathe, GraphKeepsToThePathChaptersOverTheTurningVerification) {
    OpenWithPane();
    // The solid chapter is stored before the screen opens, so the opening itself has to replace it
    // with the execution chapter.
    doc->m_nChapter[SCREEN_GRAPH] = CEmulScrnGraph::CHAPTER_SOLID;
    Key(kKeyGraphScreen);
    ASSERT_NE(dynamic_cast<CEmulScrnGraph*>(doc->Screen()), nullptr);
    EXPECT_EQ(Chapter(), CEmulScrnGraph::CHAPTER_EXEC) << "opens on the path, not the solid";
    EXPECT_GT(darkened, 0);
    EXPECT_TRUE(pane.main.verifyShown);
    EXPECT_EQ(pane.Memory(CTRL_DATA).Text(0, 0).substr(0, 1), "Z") << "the lathe's axes, Z first";
    EXPECT_EQ(pane.Memory(CTRL_DATA).Text(1, 0).substr(0, 1), "X");

    Soft(1);  // PARAM on the mill
    EXPECT_EQ(Chapter(), CEmulScrnGraph::CHAPTER_EXEC);
    Soft(6);  // the solid on the mill
    EXPECT_EQ(Chapter(), CEmulScrnGraph::CHAPTER_EXEC);
    Soft(4);
    EXPECT_EQ(Chapter(), CEmulScrnGraph::CHAPTER_POS);
    Soft(3);
    Soft(5);  // the scale chapter's operation keys
    // The view is noted before the keys that would pan and zoom on the mill, and must be exactly
    // the same after them.
    const double x = pane.main.view.origin[0], y = pane.main.view.origin[1];
    const double scale = pane.main.view.scale;
    Soft(2);
    Soft(5);
    // The buffer is emptied first, so that the check below concerns only the two characters, which
    // go straight to the screen without the key dispatcher.
    doc->m_strKeyIn.clear();
    doc->Screen()->OnKeyIn('P');
    doc->Screen()->OnKeyIn('M');
    EXPECT_DOUBLE_EQ(pane.main.view.origin[0], x) << "no pan";
    EXPECT_DOUBLE_EQ(pane.main.view.origin[1], y);
    EXPECT_DOUBLE_EQ(pane.main.view.scale, scale) << "no zoom";
    EXPECT_TRUE(doc->m_strKeyIn.empty()) << "M and P are swallowed";
    // From the operation keys one press does both: it returns to the execution chapter and sets
    // the soft-key level back to 0.
    Soft(1);  // back to the execution chapter
    EXPECT_EQ(Chapter(), CEmulScrnGraph::CHAPTER_EXEC);
    EXPECT_EQ(doc->m_nSoftKeyLevel, 0);
}

}  // namespace lathe_emulation_test

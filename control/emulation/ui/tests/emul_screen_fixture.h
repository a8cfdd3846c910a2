#pragma once
// The emulated screens on the simulated mill without windows: the document
// with the real screen objects drawing into an in-memory pane (grids and
// program editor), keys pressed through the document.

#include <map>

#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_memory_pane.h"
#include "control/emulation/core/tests/emul_fixture.h"
#include "control/emulation/ui/emul_screens.h"
#include "control/kernel/machine/ctl_functions.h"

namespace emul_test {

class ScreenFixture : public EmulFixture {
protected:
    void SetUp() override {
        EmulFixture::SetUp();
        StartSampleMill();
        Home();
    }
    void TearDown() override {
        ctl_set_run_flags(ctx, RUN_RUNNING | RUN_PAUSED | RUN_MDI, 0);
        EmulFixture::TearDown();
    }

    // The document as the emulation's frame opens it, on a screen and mode.
    emul::CEmulDoc& OpenOn(int screen, int mode) {
        doc = std::make_unique<emul::CEmulDoc>(paths, ctx, host, emul::make_emul_screen);
        doc->SetScreenView(&pane);
        doc->OnNewDocument();
        doc->SetScreen(screen, mode, true);
        return *doc;
    }
    // Presses the keypad's keys of the text (letters, digits, ".", ";").
    void Type(const std::string& text) {
        static const std::map<char, int> keys{
            {'O', 1102}, {'N', 1103}, {'G', 1104}, {'7', 1106}, {'X', 1110}, {'Y', 1111}, {'Z', 1112},
            {'5', 1115}, {'1', 1123}, {'2', 1124}, {'3', 1125}, {'M', 1127}, {'0', 1132}, {'.', 1133},
            {'F', 1135}, {'-', 1131}, {';', 1140}, {'9', 1108}, {'4', 1114}, {'6', 1116}, {'8', 1107}};
        for (char c : text) Key(keys.at(c));
    }
    void Soft(int index) { Key(1001 + index); }

    emul::MemoryGrid& Grid(emul::PaneControl control) { return pane.Memory(control); }
    emul::MemoryGrid& Data() { return pane.Memory(emul::CTRL_DATA); }
    emul::MemoryWordEditor& Editor() { return pane.Editor(); }
    std::string SoftKeyText(int index) { return Grid(emul::CTRL_SOFTKEYS).Text(0, index); }
    int SelectedSoftKey() {
        int r = 0, c = 0, r2 = 0, c2 = 0;
        Grid(emul::CTRL_SOFTKEYS).GetSelection(r, c, r2, c2);
        return c;
    }

    emul::MemoryScreenPane pane;
};

}  // namespace emul_test

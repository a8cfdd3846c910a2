#pragma once
// The CRT pane as the screens see it: its six grids, its colours, the
// places of its controls and the main window's bars the screens hide. The
// screen pane of the emulation's frame implements it; tests have their own.

#include <array>
#include <cstdint>
#include <string>

#include "control/emulation/core/emul_grid.h"
#include "control/emulation/core/emul_word_editor.h"

namespace emul {

class EmulMainWindow;

// The pane's controls in the order Layout stacks them.
enum PaneControl {
    CTRL_TITLE,
    CTRL_EDITOR,
    CTRL_DATA,
    CTRL_INFO,
    CTRL_KEYIN,
    CTRL_STATUS,
    CTRL_SOFTKEYS,
    CTRL_FRAME,
    CTRL_COUNT
};

struct PaneRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PaneRect&) const = default;
};

class EmulScreenPane {
public:
    virtual ~EmulScreenPane() = default;

    // The grid of a control (title, data, info, key-in, status, soft keys).
    virtual EmulGrid& Grid(PaneControl control) = 0;
    // Screen colour 0..5 of the scheme in use.
    virtual Colour ScreenColour(int number) const = 0;

    // The control's place as dialog 1780 has it, and its place now.
    virtual PaneRect InitialRect(PaneControl control) const = 0;
    virtual void Place(PaneControl control, const PaneRect& rect) = 0;
    // The pane's size now and as created.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int InitialHeight() const = 0;

    // The main window's position and machine information bars.
    virtual void HideMainBars() {}
    // The main window's verify bar and logo window.
    virtual void HideVerifyAndLogo() {}
    // The program editor the PROGRAM screen edits (null when there is none).
    virtual EmulWordEditor* ProgramEditor() { return nullptr; }
    // The main window's parts the CUSTOM and GRAPH screens use; null
    // without a main window.
    virtual EmulMainWindow* MainWindow() { return nullptr; }
    // Local time "%H: %M: %S", and milliseconds since an arbitrary start
    // (the status line's clock and blink phase).
    virtual std::string LocalTimeText() const = 0;
    virtual uint64_t NowMs() const = 0;
};

}  // namespace emul

#pragma once
// Where the emulated control meets the control program: its host over the
// main frame's operator windows, commands and program documents.

#include <functional>
#include <memory>

class CMainFrame;

namespace emul {
class EmulHost;
}

// The host the emulation's document is created with: the frame's jog panel
// and message bar as they are when asked, its commands, its client area,
// the program's NC documents and the wait with messages. `setHomingInvalid`
// sets the application's homing-invalid mark before a reference run.
std::unique_ptr<emul::EmulHost> make_emulation_host(CMainFrame& frame, std::function<void()> setHomingInvalid);

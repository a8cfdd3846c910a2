#pragma once
// What the 3D machine model needs of the window that hosts the 3D control:
// a way to hand a command text to the control's render window, to ask the
// control for a scene object by name, to show the operator a message box
// and to run scene work on the user-interface thread. The window fills it
// with the real control; tests fill it with a recorder.

#include <functional>
#include <string>

#include "sim3d/engine/object_data.h"

namespace machine3d {

class Machine3DSink {
public:
    virtual ~Machine3DSink() = default;
    // Delivers one command line (copy-data 0x8064) and returns once the
    // control has handled it; a text for a window that has gone is dropped.
    virtual void SendText(const std::string& text) = 0;
    // The control's record of the object named `name` (automation method
    // 62); false when the scene has none.
    virtual bool FindObject(const std::string& name, ko3d::koObjectData& record) = 0;
    // A message box with OK.
    virtual void ShowMessage(const std::string& text) = 0;
    // Ends what the control is doing with the operator's mouse (after the
    // model moved the machine under it).
    virtual void EscapeAll() {}
    // Runs `work` on the user-interface thread and returns when it is done:
    // the scene and the machine record belong to that thread.
    virtual void RunOnUiThread(const std::function<void()>& work) { work(); }
};

}  // namespace machine3d

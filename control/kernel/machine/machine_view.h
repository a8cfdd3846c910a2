#pragma once
// The 3D machine view as the kernel uses it: the simulation tells it the
// state of output 101 and hands it the values of its view commands. The view
// registers itself while its window exists.

class MachineView {
public:
    virtual ~MachineView() = default;
    // False once the view's window is gone.
    virtual bool IsWindowAlive() const = 0;
    virtual void OnOutput101(bool on) = 0;
    // Shows a view command's value and redraws.
    virtual void ShowValue(double value) = 0;
    // A text command to the virtual machine ("SETRENDER 1 0" ...), and the
    // reload of its tool table after the tool in the spindle changed.
    virtual void SendCommand(const char* command) { (void)command; }
    virtual void ResetToolTable() {}
};

// The registered view, or null.
MachineView* machine_view();
void set_machine_view(MachineView* view);

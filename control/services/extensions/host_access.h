#pragma once
// What the functions the program exports to extension libraries need from
// parts built elsewhere: the NextMove device (its back-end installs an
// access object while it is the active controller), the main window, the
// application's run mode and the request to quit.

#include <cstdint>
#include <functional>

namespace shell {

// The NextMove device as the exports reach it. Each call takes the device
// lock it needs (the controller lock around outputs and analog values).
class NextMoveHostAccess {
public:
    virtual ~NextMoveHostAccess() = default;
    virtual int32_t digital_input_word() = 0;          // the card's digital inputs
    virtual bool output_on(int output) = 0;            // bit of the device's output image
    virtual void set_output(int output, bool on) = 0;  // an output of the device's set
    virtual void set_bank2_output(int output, bool on) = 0;
    virtual bool set_card_output(int output, bool on) = 0;  // the card's digital output
    virtual int32_t analog_input(int channel) = 0;          // 16 bits
    virtual void set_analog_output(int channel, int32_t value) = 0;
    virtual void* controller_lock() = 0;
    virtual void* io_lock() = 0;
    virtual void* input_image() = 0;
    virtual void* output_image() = 0;
    virtual void add_detail_info(const char* text) = 0;
};

// Installed by the NextMove back-end while it runs; nullptr otherwise.
void set_nextmove_host_access(NextMoveHostAccess* access);
NextMoveHostAccess* nextmove_host_access();

// The application's information mode: 0 idle, 1 running, 2 MDI, 3 verifying.
enum HostRunMode : int { kRunModeIdle = 0, kRunModeRunning = 1, kRunModeMdi = 2, kRunModeVerifying = 3 };
void set_host_run_mode(int mode);
int host_run_mode();

// The main window's native handle (0 while there is none).
void set_host_main_window(uintptr_t handle);
uintptr_t host_main_window();

// Asks the program to end (the user interface installs it).
void set_host_quit_request(std::function<void()> quit);
void request_host_quit();

}  // namespace shell

#pragma once
// The messages the run machinery sends to its message window (the message
// bar of the program), and the window as the kernel sees it.

#include <cstdint>

enum RunWindowMessage : uint32_t {
    UWM_RUN_STATUS = 1238,    // wParam colour index, lParam the text (0 clears)
    UWM_RUN_PAUSE = 1239,     // lParam the text; the run pauses showing it
    UWM_RUN_FINISHED = 1240,  // lParam the context; run_finished runs on the user-interface thread
    UWM_RUN_QUERY = 1241,     // answered RUN_QUERY_ANSWER by the message bar
    UWM_RUN_CHAIN = 1242,     // lParam the chain record
};

constexpr intptr_t RUN_QUERY_ANSWER = 53731;

// Calls come from the run thread (and from the user-interface thread).
class RunMessageWindow {
public:
    virtual ~RunMessageWindow() = default;
    // Handled on the user-interface thread; the caller waits for the result.
    virtual intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // Queued for the user-interface thread; false when it cannot be.
    virtual bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

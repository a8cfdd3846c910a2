#pragma once
// Progress of long operations on the user-interface thread. The caller owns
// a ProgressStatus and reports percentages; the status decides when a
// progress window comes up: not before a second has passed and not while the
// operation is already past 80 percent, so quick work never flashes a
// window. Each update after that pumps the thread's events, so the program
// stays responsive, and tells the caller whether the operator pressed Stop.

#include <cstdint>

class CDlgStatus;
struct ProgressStatus;

using ProgressCallback = void (*)(ProgressStatus* status);

struct ProgressStatus {
    uint32_t startTick = 0;
    uint32_t showAfterTick = 0;  // 0: show at the next update
    int shown = 0;
    ProgressCallback callback = nullptr;
    int lastPercent = 0;
    int cancelled = 0;
    const char* message = "";
    CDlgStatus* dialog = nullptr;
    int pumpMessages = 0;
    int cancelAllowed = 0;  // set by callers that accept a stop
};

constexpr uint32_t kProgressDelayMs = 1000;
constexpr int kProgressLatestPercent = 80;

// Clears the record and starts the clock; nothing is shown.
void progress_begin(const char* message, ProgressStatus* status, ProgressCallback callback);
void progress_update(ProgressStatus* status, int percent);
// The window comes up at once.
void progress_show_now(ProgressStatus* status);
// Closes the window, if one came up, and gives the owner back its input.
void progress_end(ProgressStatus* status);

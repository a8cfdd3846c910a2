#pragma once
// Runs without windows. Status texts, pauses and program messages are
// recorded (the newest few of each); a pause continues at once, as if the
// operator pressed Continue, unless a pause handler says otherwise. The end
// of a run is queued for the thread that waits in run_wait_idle, so that it
// is completed there as the program's windows would complete it. While it
// waits, that thread also reads the machine's positions, as the position
// display does in the program (a simulated move ends when it is read).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "control/kernel/run/run_host.h"
#include "control/kernel/run/run_messages.h"

class HeadlessRunHost : public RunHost, private RunMessageWindow {
public:
    HeadlessRunHost() = default;
    ~HeadlessRunHost() override;

    RunMessageWindow* MessageWindow() override { return this; }
    Pumped PumpMessages() override;
    // Reads the positions of the running machine, then waits (a few real
    // milliseconds at most) for the next message of the run thread.
    void IdleProcessing() override;
    void ShowProgramMessage(const std::string& text) override;

    // Called for every status text (colour index, text; empty clears) on
    // the thread that shows it.
    std::function<void(int colour, const std::string& text)> onStatus;
    // Called for every pause instead of continuing at once.
    std::function<void(const std::string& text)> onPause;

    std::vector<std::string> Statuses() const;
    std::vector<std::string> Pauses() const;
    std::vector<std::string> ProgramMessages() const;
    void ClearRecords();

private:
    struct Queued {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        bool posted = false;  // nobody waits for it
        bool done = false;
        intptr_t result = 0;
    };

    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    intptr_t Handle(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void Record(std::vector<std::string>& list, const std::string& text);

    // Senders still inside Send: the host is not destroyed under them.
    std::atomic<int> senders_{0};
    mutable std::mutex mutex_;
    std::condition_variable handled_;
    std::condition_variable arrived_;
    std::vector<Queued*> queue_;
    bool closing_ = false;
    std::vector<std::string> statuses_;
    std::vector<std::string> pauses_;
    std::vector<std::string> messages_;
};

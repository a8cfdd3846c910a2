#pragma once
// The channel's steps around a run that the object model's channel items
// take: reset of the modal state, check and reset of a program, program
// selection, run and the answer to a served host request.

#include <cstdint>
#include <string_view>

namespace nolvex {

struct Broker;

// Waits on the controller's status are bounded: after this long the wait
// ends (7 when the link is down, else the step goes on).
constexpr uint32_t kControllerWaitMs = 5000;

// While a check of the channel's program runs, its start tick is noted in
// the channel record; the macro variables take "a check runs" from that tick
// being above 0 as a signed 32-bit value, and then keep the program's
// assignments in the check's own buffer. The tick count turns negative as an
// int32 after 24.9 days of uptime, so the noted tick keeps only its low 31
// bits and is never 0. The tick goes back to 0 when the scope ends, also by
// an exception out of the check.
class NotedCheckStart {
public:
    explicit NotedCheckStart(Broker& broker);
    ~NotedCheckStart();
    NotedCheckStart(const NotedCheckStart&) = delete;
    NotedCheckStart& operator=(const NotedCheckStart&) = delete;

private:
    Broker& broker_;
};

bool ResetChannelModalState(Broker& broker);
int32_t CheckAndResetChannel(Broker& broker);
// Selects the channel's program: 0, 4099 when it cannot be opened, 7 when
// the link went down while waiting for the controller.
int32_t SelectProgram(Broker& broker, std::string_view path);
// Starts the selected program: 0, 7, 258 (emergency stop), 260 (mode 6).
int32_t RunProgram(Broker& broker);
// Starts the block search for the targets in the channel record: 0, or 7
// when the link is down.
int32_t StartBlockSearch(Broker& broker);
// Stops the run where it waits (host action or start): 0, or 7.
int32_t StopProgram(Broker& broker);
// Resets the channel: the current program is selected again through the
// program item (which stops a run first, or waits for a block search to
// end), and the spindle is stopped.
int32_t ResetChannel(Broker& broker);
// The host or the PLC has served the request.
int32_t RequestServed(Broker& broker);
// Waits until the controller reports executing sequence 0; 7 when that did
// not come within the bound and the link is down, else 0.
int32_t wait_for_sequence_zero(Broker& broker);

}  // namespace nolvex

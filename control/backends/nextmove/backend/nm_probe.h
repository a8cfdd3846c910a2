#pragma once
// Probing on the card: a touch probe on input 118 and the card's position
// capture. Three moves share CMD_AUX_MOVE: the plain probe move, the probe
// move that waits for the capture (Q1) and the digitize move that follows
// it. A capture that does not come is retried with short probing steps
// before the run stops.

#include <cstdint>

struct ControlContext;
struct QueueNode;

namespace nextmove {

class CNM;

// Flags of the probe block (line.flags).
enum : uint32_t {
    PROBE_CAPTURE_WAIT = 0x1,  // the program's Q1
    PROBE_DIGITIZE = 0x2,
    PROBE_LOOKED_AHEAD = 0x4,
};

int32_t nm_handle_probe_move(void* first, void* second, int32_t message);

// Capture waiting ("ProbeCaptureDelay" ms, "ProbeCaptureDelayRetries"
// checks), read once per process.
struct CaptureWait {
    int delayMs = 20;
    int checks = 5;
};
const CaptureWait& nm_capture_wait();
// Checks the capture up to `checks` times, sleeping the delay before each.
bool nm_wait_for_capture(CNM& device);
// The input of the touch probe.
inline constexpr int kProbeInput = 118;
inline constexpr int kProbeRetries = 4;

}  // namespace nextmove

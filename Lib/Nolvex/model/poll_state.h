#pragma once
// What the host poll keeps between its calls, besides the baselines of the
// image, the PLC data and the inputs.

#include <array>
#include <cstdint>

namespace nolvex {

struct HostPollState {
    bool identityMismatch = false;
    uint32_t counter = 0;
    uint32_t notedCounter = 0;  // when the PLC was offered the request
    bool plcRequest = false;    // a request is offered to the PLC
    bool pendingAcknowledge = false;
    // The last request the poll served itself, and how many it has served:
    // a host that reports them need not catch the request while pending.
    uint32_t servedCount = 0;
    uint8_t servedKind = 0;
    int32_t servedCode = 0;

    // Cutting clock: running while a tool cuts (0 = stopped).
    uint32_t cutStart = 0;
    uint32_t cutCarried = 0;  // cut time not yet counted in whole minutes
    int32_t minuteBase = 0;
    int lastCutTool = 0;
    // Run clock: while the channel runs or waits.
    uint32_t runStart = 0;
    uint32_t runAccumulated = 0;

    std::array<int, 6> homingCounters{};
};

}  // namespace nolvex

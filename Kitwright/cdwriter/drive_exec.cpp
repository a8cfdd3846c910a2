#include <cstring>

#include "Kitwright/cdwriter/drive_context.h"

namespace cdw {
namespace {

CallResult send_once(DriveContext& c, ScsiRequest& request) {
    if (!c.handle) c.handle = c.bus->open(c.device);
    if (!c.handle) return CallResult{};
    request.sense_length = 0;
    request.status = 0;
    std::memset(request.sense, 0, sizeof request.sense);
    return c.handle->execute(request);
}

}  // namespace

bool cdw_exec(DriveContext& c, ScsiRequest& request) {
    std::lock_guard guard(c.lock);
    CallResult result = send_once(c, request);
    if (result.last_error == kErrorMediaChanged) {
        // A new medium invalidates the handle: open it again and repeat once.
        c.handle.reset();
        result = send_once(c, request);
    }
    const bool completed = result.call_succeeded && request.status == kStatusGood &&
                           (request.sense_length == 0 || request.sense_length == kSenseLength);
    if (c.close_after_each_command) c.handle.reset();
    c.busy = !completed && request.status == kStatusBusy;
    std::memcpy(c.last_sense, request.sense, kSenseLength);
    if (request.sense[12] != 0)
        c.last_sense_code = static_cast<uint16_t>(request.sense[13] * 256 + request.sense[12]);
    else if (completed)
        // A completed command leaves no condition to wait for (a poll for
        // "not ready" would otherwise never see the drive become ready).
        c.last_sense_code = 0;
    return completed;
}

}  // namespace cdw

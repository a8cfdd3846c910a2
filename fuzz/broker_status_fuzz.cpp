// The controller's status replies (128 bytes each, as the bridge hands them
// over) through the broker's decoding into the image and the soft PLC, one
// exchange after another: the input is a run of statuses, the last one
// padded with zeros.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/stream/channel_link.h"
#include "Lib/Nolvex/stream/comm_thread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace nolvex;
    Broker broker;
    broker.imageStorage = std::make_unique<NCSharedMemory>();
    broker.image = broker.imageStorage.get();
    broker.link = std::make_unique<ChannelLink>();
    auto plc = std::make_unique<PlcMemory>();
    broker.plc = plc.get();
    broker.axisCount = 3;
    for (size_t at = 0; at < size; at += kStatusBytes) {
        ControllerStatus status{};
        std::memcpy(status.data(), data + at, std::min(kStatusBytes, size - at));
        decode_status(broker, *broker.link, status);
        exchange_plc_bytes(broker, *broker.link, status);
    }
    return 0;
}

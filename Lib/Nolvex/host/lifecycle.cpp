#include "Lib/Nolvex/host/lifecycle.h"

#include <cstring>
#include <new>

#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/stream/comm_thread.h"
#include "platform/log/logger.h"

namespace nolvex {

namespace {

// The scan thread (and in the milling build the board exchange) writes the
// PLC image meanwhile: it is copied a byte at a time.
std::unique_ptr<PlcDataImage> snapshot(const PlcDataImage& data) {
    auto copy = std::make_unique<PlcDataImage>();
    const auto* from = reinterpret_cast<const uint8_t*>(&data);
    auto* to = reinterpret_cast<uint8_t*>(copy.get());
    for (size_t i = 0; i < sizeof data; ++i) to[i] = load_shared(from[i]);
    return copy;
}

constexpr uint8_t kZeroHeader[3] = {0, 0, 0};

bool allocate_image(Broker& b) {
    if (b.image) return true;
    if (!b.imageStorage) b.imageStorage.reset(new (std::nothrow) NCSharedMemory{});
    b.image = b.imageStorage.get();
    if (!b.link) b.link.reset(new (std::nothrow) ChannelLink);
    return b.image != nullptr && b.link != nullptr;
}

}  // namespace

int32_t Initialize(const char* bridgeFile) {
    Broker& b = broker();
    if (!bridgeFile) return kBridgeNotLoaded;
    // Only the program's own library folder is searched: a library of the
    // same name planted elsewhere is never picked up.
    platform::DynamicLibrary library = platform::DynamicLibrary::load(bridgeFile);
    if (!library) {
        platform::log_printf(platform::LOG_ERROR, "Controller bridge '%s' cannot be loaded: %s", bridgeFile,
                             library.error().c_str());
        return kBridgeNotLoaded;
    }
    b.bridgeLibrary = std::move(library);
    b.bridgeHandle = nullptr;
    b.bridge.bind(b.bridge_lookup());
    return allocate_image(b) ? kBrokerOk : kBridgeNotLoaded;
}

int32_t InitializeWithHandle(void* bridgeHandle) {
    Broker& b = broker();
    if (!bridgeHandle) return kBridgeNotLoaded;
    b.bridgeLibrary = platform::DynamicLibrary();
    b.bridgeHandle = bridgeHandle;
    b.bridge.bind(b.bridge_lookup());
    if (!allocate_image(b)) return kBridgeNotLoaded;
    b.bridge.open(b.connected());
    return kBrokerOk;
}

int32_t Reset(int32_t address3, int32_t address4) {
    Broker& b = broker();
    if (!b.image || !b.has_bridge()) return kBridgeNotLoaded;
    b.write_register(0, 0xFFFD, address3 & 0xFF);
    b.write_register(0, 0xFFFE, address4 & 0xFF);
    b.bridge.open(b.connected());
    if (load_shared(b.image->connected) == 0) return kSocketsNotOpened;
    b.bridge.connect(b.connected());
    return load_shared(b.image->connected) != 0 ? kBrokerOk : kLinkDown;
}

int32_t Open(BrokerNotifyProc notify) {
    Broker& b = broker();
    b.notify = notify;
    if (b.image) ConstructSharedMemory(b);
    b.linked = true;
    return kBrokerOk;
}

int32_t Loaded() {
    Broker& b = broker();
    if (!b.image) return kBrokerOk;
    // Only bytes 0-7 are read now: the others start from 0, not from what a
    // previous session left, so an input still set is told on the first poll.
    b.inputBaseline.fill(0);
    for (int i = 0; i < 8; ++i) {
        uint8_t value = 0;
        if (ServeRequest({NC_OP_READ, NC_CLASS_INPUT, 8, 0, static_cast<uint8_t>(i)}, &value) == 0)
            b.inputBaseline[i] = value;
    }
    b.imageBaseline = std::make_unique<NCSharedMemory>(*b.image);
    b.poll = HostPollState{};
    if (b.plc) b.plcBaseline = snapshot(b.plc->data);
    FinishStartUp(b);
    start_interpreter(b);
    return kBrokerOk;
}

void FinishStartUp(Broker& b) {
    if (load_shared(b.image->plcEnabled))
        start_plc(b.plc);
    else
        stop_plc(b.plc);
    b.startUp = false;
}

int32_t Close() {
    DestructSharedMemory(broker());
    return kBrokerOk;
}

void DestructSharedMemory(Broker& b) {
    // A connected controller is told that communication ends, also when the
    // thread never ran, so it is not left enabled. The write ends the
    // communication thread too, which uses the PLC memory: it ends first.
    if (b.image && load_shared(b.image->connected)) {
        uint8_t stop = 0;
        ServeRequest({NC_OP_WRITE, NC_CLASS_SYSTEM, 2, 0, 0}, &stop);
    }
    stop_comm_thread(b);
    if (b.plc) {
        close_session_plc(b.plc);
        b.plc = nullptr;
    }
    b.bridge.header(kZeroHeader);
    b.bridge.close();
    // The interpreter holds the image: the next load starts it afresh.
    stop_interpreter();
}

int32_t Finalize() {
    Broker& b = broker();
    // A host that skips the close must not leave the threads running.
    stop_comm_thread(b);
    if (b.plc) {
        close_session_plc(b.plc);
        b.plc = nullptr;
    }
    stop_interpreter();
    b.bridge.unbind();
    b.bridgeLibrary = platform::DynamicLibrary();
    b.bridgeHandle = nullptr;
    if (b.image) *b.image = NCSharedMemory{};
    b.image = nullptr;
    b.imageBaseline.reset();
    b.plcBaseline.reset();
    b.linked = false;
    return kBrokerOk;
}

int32_t DeviceCount(int32_t cls, int32_t kind) {
    const int c = cls & 0xFF;
    const int k = kind & 0xFF;
    switch (c) {
    case 0:
    case 1:
    case 11: return k == 0 ? 1 : 0;
    case 2:
    case 8: return k == 0 ? 6 : 0;
    case 3:
        if (k == 0) return 128;
        if (k == 1) return 3;
        return k <= 6 ? 256 : 0;
    case 4:
        if (k == 0) return 3;
        if (k == 1) return 8;
        return k <= 10 ? 256 : 0;
    case 6: return k == 0 ? 32 : 0;
    case 7: {
        // The channel's pending G-code errors, as the interpreter's count gives them.
        const Broker& b = broker();
        return k == 0 && b.image ? gcode_error_count(*b.image, 0) & 0xFF : 0;
    }
    case 9: return 1000;
    default: return 0;
    }
}

}  // namespace nolvex

// Classes 3 and 4: bytes and bits of the soft PLC's data image. Class 3 is the
// input side (inputs, forced inputs, NC commands, markers), class 4 the output
// side (outputs, forced outputs, NC status, data). The scan and communication
// threads use the same bytes, so each access is one atomic byte operation.
#include <atomic>
#include <cstring>

#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/model/object_model.h"

namespace nolvex {

namespace {

constexpr uint8_t kByteItem = 8;

struct Area {
    uint8_t* bytes;
    int size;
};

// The area a sub selects, or size 0 when the class has no such sub.
Area area_of(PlcDataImage& d, uint8_t cls, uint8_t sub) {
    if (cls == NC_CLASS_INPUT) {
        switch (sub) {
        case 0: return {d.inputs, 128};
        case 1: return {d.forcedInputs, 128};
        case 2: return {d.commands, 256};
        default:
            if (sub <= 6) return {d.markers + (sub - 3) * 256, 256};
            return {nullptr, 0};
        }
    }
    switch (sub) {
    case 0: return {d.outputs, 128};
    case 1: return {d.forcedOutputs, 128};
    case 2: return {d.status, 256};
    default:
        if (sub <= 10) return {d.data + (sub - 3) * 256, 256};
        return {nullptr, 0};
    }
}

int32_t serve_byte(const NCObjectAddress& a, uint8_t& byte, void* data) {
    std::atomic_ref<uint8_t> shared(byte);
    switch (a.op) {
    case NC_OP_QUERY: return NC_OK;
    case NC_OP_READ: {
        const uint8_t value = shared.load();
        std::memcpy(data, &value, 1);
        return NC_OK;
    }
    case NC_OP_WRITE: {
        uint8_t value;
        std::memcpy(&value, data, 1);
        shared.store(value);
        return NC_OK;
    }
    default: return a.cls == NC_CLASS_OUTPUT ? NC_OK : NC_ERR_OPERATION;
    }
}

int32_t serve_bit(const NCObjectAddress& a, uint8_t& byte, void* data) {
    std::atomic_ref<uint8_t> shared(byte);
    const auto mask = static_cast<uint8_t>(1u << a.id);
    switch (a.op) {
    case NC_OP_QUERY: return NC_OK;
    case NC_OP_READ: {
        const uint8_t value = (shared.load() & mask) ? 1 : 0;
        std::memcpy(data, &value, 1);
        return NC_OK;
    }
    case NC_OP_WRITE: {
        uint8_t value;
        std::memcpy(&value, data, 1);
        if (value)
            shared.fetch_or(mask);
        else
            shared.fetch_and(static_cast<uint8_t>(~mask));
        return NC_OK;
    }
    default: return NC_ERR_OPERATION;
    }
}

}  // namespace

int32_t ServePlcBytes(Broker& broker, const NCObjectAddress& a, void* data) {
    // Before the open there is no PLC memory to address.
    if (!broker.plc) return NC_ERR_NOT_INITIALIZED;
    const Area area = area_of(broker.plc->data, a.cls, a.sub);
    if (area.size == 0) return NC_ERR_SUB;
    if (a.index >= area.size) return NC_ERR_INDEX;
    if (a.id > kByteItem) return NC_ERR_ID;
    uint8_t& byte = area.bytes[a.index];
    return a.id == kByteItem ? serve_byte(a, byte, data) : serve_bit(a, byte, data);
}

}  // namespace nolvex

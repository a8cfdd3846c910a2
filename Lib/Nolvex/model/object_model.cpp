// Dispatch of object-model requests: image, raw registers, class, then the
// class's own checks of sub, index and id, then the item's operation.
#include "Lib/Nolvex/model/object_model.h"

#include "Lib/Nolvex/model/broker.h"

namespace nolvex {

namespace {

bool valid_operation(int32_t op) { return op >= NC_OP_QUERY && op <= NC_OP_EXECUTE; }

// Reserved classes accept everything without effect; their last id also
// accepts the execute.
int32_t serve_reserved(const NCObjectAddress& a, uint8_t lastId) {
    if (a.id > lastId) return NC_ERR_ID;
    if (a.op == NC_OP_EXECUTE && a.id != lastId) return NC_ERR_OPERATION;
    return NC_OK;
}

}  // namespace

int32_t ServeRequest(const NCObjectAddress& a, void* data) {
    Broker& b = broker();
    if (!b.image) return NC_ERR_NOT_INITIALIZED;
    if (a.cls == NC_CLASS_REGISTER) return ServeRawRegister(b, a, data);
    if (a.cls > NC_CLASS_AXIS_6) return NC_ERR_CLASS;
    if (!valid_operation(a.op)) return NC_ERR_OPERATION;
    switch (a.cls) {
    case NC_CLASS_SYSTEM: return ServeSystemItem(b, a, data);
    case NC_CLASS_CHANNEL: return ServeChannelItem(b, a, data);
    case NC_CLASS_AXIS: return ServeAxisItem(b, a, data);
    case NC_CLASS_INPUT:
    case NC_CLASS_OUTPUT: return ServePlcBytes(b, a, data);
    case NC_CLASS_RESERVED_5: return serve_reserved(a, 8);
    case NC_CLASS_TOOL: return ServeToolItem(b, a, data);
    case NC_CLASS_GCODE_ERROR: return ServeGCodeError(b, a, data);
    case NC_CLASS_WORK_OFFSET: return ServeWorkOffsetItem(b, a, data);
    case NC_CLASS_MACRO_VARIABLE: return ServeMacroVariable(b, a, data);
    case NC_CLASS_RESERVED_10: return serve_reserved(a, 1);
    case NC_CLASS_AXIS_6: return ServeSixthAxis(b, a, data);
    default: return ServeParameterItem(b, a, data);
    }
}

}  // namespace nolvex

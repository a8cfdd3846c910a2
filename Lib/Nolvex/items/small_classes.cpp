// The small classes of the object model: the channel's G-code error (7),
// macro variables (9), the sixth axis's three values (12) and raw controller
// registers (255).
#include <cstring>

#include "Lib/Nolvex/items/item_values.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/items/register_items.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/model/broker_files.h"
#include "Lib/Nolvex/model/object_model.h"

namespace nolvex {

namespace {

// Reads hand out the held error fields, the texts as pointers into the channel record. Execute is
// accepted on item 6 alone and changes nothing here.
int32_t read_only_error_item(const NCObjectAddress& a, void* data, const NCChannelRecord& c) {
    switch (a.op) {
    case NC_OP_QUERY: return NC_OK;
    case NC_OP_READ:
        switch (a.id) {
        case 0: put(data, load_shared(c.errorCode)); break;
        case 1: put(data, c.errorKind); break;
        case 2: put_text(data, c.errorBlock); break;
        case 3: put(data, load_shared(c.errorLine)); break;
        case 4: put_text(data, c.errorMessage); break;
        case 5: put(data, c.errorFlag1); break;
        default: put(data, c.errorFlag2); break;
        }
        return NC_OK;
    case NC_OP_WRITE:
        // The texts and flags accept a write without effect.
        return a.id == 0 || a.id == 1 || a.id == 3 ? NC_ERR_OPERATION : NC_OK;
    default: return a.id == 6 ? NC_OK : NC_ERR_OPERATION;
    }
}

}  // namespace

int32_t ServeGCodeError(Broker& broker, const NCObjectAddress& a, void* data) {
    if (a.sub != 0) return NC_ERR_SUB;
    if (a.index != 0) return NC_ERR_INDEX;
    if (a.id > 6) return NC_ERR_ID;
    return read_only_error_item(a, data, broker.image->channels[0]);
}

// Item 0 is a placeholder that answers query, read and write with success and leaves the data
// alone. Item 1 is the variable itself, its number built from sub as hundreds and index as the
// rest: sub 5 with index 42 is 542, and the limits give 0 to 999.
int32_t ServeMacroVariable(Broker& broker, const NCObjectAddress& a, void* data) {
    if (a.sub > 9) return NC_ERR_SUB;
    if (a.index > 99) return NC_ERR_INDEX;
    if (a.id > 1) return NC_ERR_ID;
    if (a.id == 0) return a.op == NC_OP_EXECUTE ? NC_ERR_OPERATION : NC_OK;
    const int n = 100 * a.sub + a.index;
    if (a.op == NC_OP_READ) {
        double value = 0;
        // The call's result is not passed on; the value starts at 0, so that is what is read if
        // the call leaves it alone.
        ReadMacroVariable(broker, n, value);
        put(data, value);
    } else if (a.op == NC_OP_WRITE) {
        return WriteMacroVariable(broker, n, take<double>(data));
    }
    return NC_OK;
}

// The index counts axes from 1, so 6 is the record axes[5]. The registers run downwards in bank 4:
// items 0, 1 and 2 are 603, 602 and 601.
int32_t ServeSixthAxis(Broker& broker, const NCObjectAddress& a, void* data) {
    if (a.index != 6) return NC_ERR_INDEX;
    if (a.id > 2) return NC_ERR_ID;
    int32_t& held = broker.image->axes[5].sixthAxisValues[a.id];
    const int32_t number = 603 - a.id;
    switch (a.op) {
    // Strict makes a failed query report the link error even while the connected flag is set; the
    // write below follows the flag instead.
    case NC_OP_QUERY: return query_register(broker, 4, number, held, Strictness::Strict).status;
    case NC_OP_READ: put(data, held); return NC_OK;
    case NC_OP_WRITE: {
        const int32_t value = take<int32_t>(data);
        const RegisterResult result = write_register_item(broker, 4, number, value, Strictness::FollowLink);
        if (result.done) held = value;
        return result.status;
    }
    default: return NC_ERR_OPERATION;
    }
}

int32_t ServeRawRegister(Broker& broker, const NCObjectAddress& a, void* data) {
    // The item id serves as the bank, and sub and index form the number: sub 2 with index 91 is
    // 603.
    const int32_t number = a.sub * 256 + a.index;
    if (a.op == NC_OP_READ) {
        int32_t value = 0;
        const RegisterResult result = query_register(broker, a.id, number, value, Strictness::FollowLink);
        // After a failed read the data is left untouched, even where the status is 0.
        if (result.done) put(data, value);
        return result.status;
    }
    if (a.op == NC_OP_WRITE)
        return write_register_item(broker, a.id, number, take<int32_t>(data), Strictness::FollowLink).status;
    return NC_ERR_OPERATION;
}

}  // namespace nolvex

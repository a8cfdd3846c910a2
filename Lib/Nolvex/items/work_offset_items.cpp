// Class 8: work offsets G54-G59 (sub 0), the work shift (sub 2, index 0)
// and G54.1 P1-P48 (sub 2, index 1-48); the id is the axis. Axes 0-4 have
// registers in ten-thousandths, the sixth axis lives in memory only.
#include "Lib/Nolvex/items/item_patterns.h"
#include "Lib/Nolvex/items/system_steps.h"
#include "Lib/Nolvex/model/broker_files.h"

namespace nolvex {

namespace {

constexpr int kSixthAxis = 5;

// A register-backed offset: G54-G59 (set 0-5) or the work shift (set 6).
int32_t offset_item(Broker& b, const NCObjectAddress& a, void* data, double& field, int32_t number, int set) {
    if (a.id == kSixthAxis) {
        if (a.op == NC_OP_QUERY) return NC_OK;
        return held_item(a, data, field, true);
    }
    const int32_t status = register_item(b, a, data, field, {8, number, Conversion::TenThousandths});
    if (a.op != NC_OP_READ) SyncWorkOffsetFlags(b, a.id, set);
    return status;
}

int32_t extended_offset(Broker& b, const NCObjectAddress& a, void* data) {
    double& field = b.image->extendedWorkOffsets[a.index - 1][a.id];
    switch (a.op) {
    case NC_OP_QUERY: return NC_OK;
    case NC_OP_READ: put(data, field); return NC_OK;
    case NC_OP_WRITE:
        if (a.id == kSixthAxis)
            field = take<double>(data);
        else
            return SaveWorkOffsets(b, a.index, a.id, take<double>(data));
        return NC_OK;
    default: return NC_ERR_OPERATION;
    }
}

}  // namespace

int32_t ServeWorkOffsetItem(Broker& b, const NCObjectAddress& a, void* data) {
    if (a.sub > 2) return NC_ERR_SUB;
    if ((a.sub == 0 && a.index > 5) || (a.sub == 2 && a.index > kExtendedOffsetRows)) return NC_ERR_INDEX;
    if (a.id > kSixthAxis) return NC_ERR_ID;
    if (a.op == NC_OP_EXECUTE) return NC_ERR_OPERATION;
    NCSharedMemory& m = *b.image;
    if (a.sub == 1) return NC_OK;
    if (a.sub == 0) return offset_item(b, a, data, m.workOffsets[a.index][a.id], 60 + 5 * a.index + a.id, a.index);
    if (a.index == 0) return offset_item(b, a, data, m.workShift[a.id], 50 + a.id, 6);
    return extended_offset(b, a, data);
}

}  // namespace nolvex

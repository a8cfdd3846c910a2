/*
 * Turns a macro variable number into the address of a work shift or offset value by plain
 * arithmetic; other numbers give null.
 */
#include "Lib/Nolvex/model/work_offset_variables.h"

namespace nolvex {

double* WorkOffsetVariable(NCSharedMemory& image, int n) {
    if (n >= 5201 && n <= 5206) return &image.workShift[n - 5201];
    if (n >= 5221 && n <= 5326) {
        const int system = (n - 5221) / 20, axis = (n - 5221) % 20;
        return axis < 6 ? &image.workOffsets[system][axis] : nullptr;
    }
    if (n >= 7001 && n <= 7946) {
        // #7021 gives p 1 and axis 0, #7020 gives axis -1 and so null.
        const int p = (n - 7000) / 20, axis = n - 7001 - 20 * p;
        return axis >= 0 && axis < 6 && p < kExtendedOffsetRows ? &image.extendedWorkOffsets[p][axis] : nullptr;
    }
    return nullptr;
}

}  // namespace nolvex

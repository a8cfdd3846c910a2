#pragma once
// Two-value settings of the lathe edition (stock dimensions, tool positions,
// view corners): "%g,%g" written, "%lf,%lf" read.

#include "platform/profile/profile_file.h"

namespace lathe_verify {

// 1 and the pair when the key holds two numbers; otherwise 0 and the
// default pair (zeros without one).
int GetVec2(const platform::ProfileFile& file, const char* section, const char* key, double out[2],
            const double* defaultPair = nullptr);
bool WriteVec2(const platform::ProfileFile& file, const char* section, const char* key, const double pair[2]);
// [Verify] "StockDimCyl" of `file` (the application profile): saved when
// `save`, else read with the defaults 2 and 1. Returns 1.
int load_save_stock_dims(const platform::ProfileFile& file, bool save, double pair[2]);

}  // namespace lathe_verify

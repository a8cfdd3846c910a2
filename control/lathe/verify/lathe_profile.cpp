/*
 * Keeps pairs of numbers in a profile as one comma-separated text, and stores the stock dimensions
 * that way under a single key for both loading and saving.
 */
#include "control/lathe/verify/lathe_profile.h"

#include <cstdio>
#include <string>

namespace lathe_verify {

int GetVec2(const platform::ProfileFile& file, const char* section, const char* key, double out[2],
            const double* defaultPair) {
    const std::string text = file.GetString(section, key, "");
    double a = 0, b = 0;
    // Both numbers must parse before the result is touched: "1.5" alone makes sscanf return 1, and
    // the whole default pair is used rather than a mixture of the two.
    if (!text.empty() && std::sscanf(text.c_str(), "%lf,%lf", &a, &b) == 2) {
        out[0] = a;
        out[1] = b;
        return 1;
    }
    out[0] = defaultPair ? defaultPair[0] : 0.0;
    out[1] = defaultPair ? defaultPair[1] : 0.0;
    return 0;
}

bool WriteVec2(const platform::ProfileFile& file, const char* section, const char* key, const double pair[2]) {
    char text[64];
    // %g keeps six significant digits, so 1.2345678 is stored as 1.23457 and reads back as that.
    std::snprintf(text, sizeof text, "%g,%g", pair[0], pair[1]);
    return file.WriteString(section, key, text);
}

int load_save_stock_dims(const platform::ProfileFile& file, bool save, double pair[2]) {
    static const double kDefault[2] = {2.0, 1.0};
    if (save)
        WriteVec2(file, "Verify", "StockDimCyl", pair);
    else
        GetVec2(file, "Verify", "StockDimCyl", pair, kDefault);
    return 1;
}

}  // namespace lathe_verify

/*
 * Keeps a syntax check's values apart from the live ones by choosing the array on `checking`;
 * out-of-range numbers also return 0.
 */
#include "Lib/Nolvex/model/macro_variables.h"

namespace nolvex {

int MacroVariables::read(int n, double& value, bool checking) const {
    value = 0;
    if (n >= 0 && n < kValues) value = checking ? check_[n] : values_[n];
    return 0;
}

int MacroVariables::write(int n, double value, bool checking) {
    if (n >= 0 && n < kValues) {
        if (checking)
            check_[n] = value;
        else
            values_[n] = value;
    }
    return 0;
}

}  // namespace nolvex

#pragma once
// The unit in which the utility shows and takes lengths, for the whole
// process: 1 inches, 0 millimetres. The sheet sets it from the setting Units
// before it opens, the Welcome page changes it, and every numeric field of
// the utility follows it.

namespace setup {

int inch_units();
void set_inch_units(int inches);

}  // namespace setup

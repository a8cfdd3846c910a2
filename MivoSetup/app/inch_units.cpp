/*
 * Keeps one atomic flag, starting at 1 and storing any nonzero as 1.
 */
#include "MivoSetup/app/inch_units.h"

#include <atomic>

namespace setup {
namespace {
std::atomic<int> g_inch_units{1};
}

int inch_units() { return g_inch_units.load(); }
void set_inch_units(int inches) { g_inch_units.store(inches ? 1 : 0); }

}  // namespace setup

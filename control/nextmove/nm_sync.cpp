/*
 * Builds the two lock names from the card address in decimal, so 0x320 appears in them as 800.
 */
#include "control/nextmove/nm_sync.h"

namespace nextmove {

namespace {
std::string card_name(int address) { return "NEXTMOVE" + std::to_string(address); }
}  // namespace

CNMSync::CNMSync(int card_address)
    : console_("BALDOR" + card_name(card_address) + "SERIAL"), command_("BALDOR" + card_name(card_address) + "ICM") {}

}  // namespace nextmove

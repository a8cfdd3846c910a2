/*
 * Builds a stepper card from a machine description and offers it to the device list. The travel of
 * each motor becomes switch positions, the environment or the description picks the card
 * generation, and the matching builder paces the card and places the switches it can carry. The
 * card is complete before the list sees it, and the list's answer is the result.
 */
#include "hwsim/pravocard/sim_machine.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/new_card.h"
#include "hwsim/pravocard/old_card.h"

namespace hwsim::pravo {

namespace {

// The old card's six inputs on its input port's bits.
constexpr std::array<std::uint8_t, 6> kOldInputBits{0x02, 0x04, 0x08, 0x40, 0x20, 0x80};

// Only the exact words "new" and "old" override the description; an unset or different value falls
// through to it.
bool new_card_wanted(const SimMachine& machine) {
    const char* kind = std::getenv("PRAVO_SIM_CARD");
    if (kind && std::strcmp(kind, "new") == 0) return true;
    if (kind && std::strcmp(kind, "old") == 0) return false;
    return machine.newCard;
}

std::shared_ptr<RegisterWindow> old_card_with(const std::vector<SimSwitch>& switches) {
    auto card = std::make_shared<OldStepCard>();
    card->pace_with_driver(kDriverPaceMs);
    for (const SimSwitch& s : switches) {
        // Switches this card cannot carry are skipped silently. The checks also keep both the
        // motor and the table index below in range.
        if (s.motor < 0 || s.motor >= OldStepCard::kMotors) continue;
        if (s.input < 0 || s.input >= static_cast<int>(kOldInputBits.size())) continue;
        card->add_switch({s.motor, s.at, s.above, kOldInputBits[static_cast<std::size_t>(s.input)]});
    }
    return card;
}

std::shared_ptr<RegisterWindow> new_card_with(const std::vector<SimSwitch>& switches) {
    auto window = new_card_with_platter();
    // The cast is unchecked and relies on new_card_with_platter returning a NewStepCard; window
    // keeps the ownership.
    auto* card = static_cast<NewStepCard*>(window.get());
    card->pace_with_driver(kDriverPaceMs);
    for (const SimSwitch& s : switches) {
        // A SimSwitch may name inputs up to 63, but this card takes 0-39, so higher ones are
        // dropped.
        if (s.motor < 0 || s.motor >= NewStepCard::kChannels || s.input < 0 || s.input >= 40) continue;
        card->add_switch({s.motor, s.at, s.above, s.input});
    }
    return window;
}

}  // namespace

std::vector<SimSwitch> sim_switches(const SimMachine& machine) {
    std::vector<SimSwitch> out;
    for (const SimMotorTravel& m : machine.motors) {
        if (m.stroke <= 0) continue;
        // Steps toward the home end are +1 or -1; the home end's switch edge
        // stands `standoff` that way from power-up, the far end's beyond the
        // stroke and its overtravel the other way.
        const std::int64_t toward = m.homeTowardSmaller ? -1 : 1;
        const std::int64_t homeEdge = toward * m.standoff;
        // With home toward smaller positions, standoff 100, stroke 5000 and overtravel 50, the
        // home edge is -100 and the far edge -100 + 5050 = 4950. Home is then active at or below
        // -100, far at or above 4950.
        const std::int64_t farEdge = homeEdge - toward * (m.stroke + m.overtravel);
        const bool homeAbove = toward > 0;
        if (m.homeEndInput >= 0) out.push_back({m.motor, homeEdge, homeAbove, m.homeEndInput});
        // Shares the limit switch's edge, so both inputs turn active on the same step.
        if (m.homeSwitchInput >= 0) out.push_back({m.motor, homeEdge, homeAbove, m.homeSwitchInput});
        if (m.farEndInput >= 0) out.push_back({m.motor, farEdge, !homeAbove, m.farEndInput});
    }
    return out;
}

bool fit_simulated_machine(const SimMachine& machine) {
    const std::vector<SimSwitch> switches = sim_switches(machine);
    return replace_untouched_cards(new_card_wanted(machine) ? new_card_with(switches) : old_card_with(switches));
}

}  // namespace hwsim::pravo

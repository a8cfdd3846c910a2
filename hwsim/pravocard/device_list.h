#pragma once
// The stepper cards present on this machine, in the order the system found
// them: what device installation lists for the stepper card's interface
// class. Until a program or test says otherwise, one simulated old card is
// present.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "hwsim/pravocard/register_window.h"

namespace hwsim::pravo {

std::size_t card_count();
// The n-th card (from 0), or empty.
std::shared_ptr<RegisterWindow> card(std::size_t n);
void set_cards(std::vector<std::shared_ptr<RegisterWindow>> cards);
// Back to one fresh simulated old card.
void reset_cards();
// Puts `card` in place of the list's cards when the list is untouched: as
// it started, or as reset_cards left it. The list is touched afterwards.
bool replace_untouched_cards(std::shared_ptr<RegisterWindow> card);

// The platter a new card drives on its tool-changer channel.
std::shared_ptr<RegisterWindow> new_card_with_platter();

// The memory ranges (base address registers 0 to 3) the n-th card offers
// its driver: range 2 is the card's register window, the others plain
// memory of the card's bus bridge; all empty when there is no such card.
std::array<std::shared_ptr<RegisterWindow>, 4> card_ranges(std::size_t n);

// The device path of the n-th card's interface (empty when there is none).
std::string interface_path(std::size_t n);
// The card an interface path names, or empty.
std::shared_ptr<RegisterWindow> card_of_interface(const std::string& path);

}  // namespace hwsim::pravo

#include "hwsim/pravocard/device_list.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "hwsim/pravocard/new_card.h"
#include "hwsim/pravocard/old_card.h"

namespace hwsim::pravo {

namespace {

constexpr char kInterfacePrefix[] = "\\\\?\\pci#ven_pravo&dev_0003#";

// Axis 0's home switch on the machine the simulated card drives: active from
// 5 units (500 steps) on, on input 1 of the old card and input 3 of the new one.
constexpr std::int64_t kHomeSwitchAt = 500;

// The new card's platter: 250 motor steps and 10000 encoder counts a turn
// (the platter changer's default AxisSPU and EncoderSPU) on channel 3, which
// the card gives a fixed tool-changer axis; it stands 10 steps before its index.
constexpr hwsim::pravo::NewCardEncoder kPlatterEncoder{3, 40, 10000, 10};

// The card the program finds at start: the old card, or the new one when
// PRAVO_SIM_CARD says "new".
std::shared_ptr<RegisterWindow> first_card() {
    const char* kind = std::getenv("PRAVO_SIM_CARD");
    if (kind && std::strcmp(kind, "new") == 0) {
        auto card = std::static_pointer_cast<NewStepCard>(new_card_with_platter());
        card->add_switch({0, kHomeSwitchAt, true, 3});
        return card;
    }
    auto card = std::make_shared<OldStepCard>();
    card->add_switch({0, kHomeSwitchAt, true, 0x04});
    return card;
}

// Plain memory behind a base address register that holds no card registers.
class PlainMemory : public RegisterWindow {
public:
    static constexpr std::size_t kBytes = 128;
    std::size_t length() const override { return kBytes; }
    std::uint32_t read32(std::size_t offset) override {
        std::uint32_t value = 0;
        if (offset + 4 <= kBytes) std::memcpy(&value, bytes_ + offset, 4);
        return value;
    }
    void write32(std::size_t offset, std::uint32_t value) override {
        if (offset + 4 <= kBytes) std::memcpy(bytes_ + offset, &value, 4);
    }
    void write8(std::size_t offset, std::uint8_t value) override {
        if (offset < kBytes) bytes_[offset] = value;
    }

private:
    std::uint8_t bytes_[kBytes] = {};
};

struct Cards {
    std::mutex mutex;
    std::vector<std::shared_ptr<RegisterWindow>> list{first_card()};
    bool touched = false;
};

Cards& cards() {
    static Cards instance;
    return instance;
}

}  // namespace

std::size_t card_count() {
    std::lock_guard lock(cards().mutex);
    return cards().list.size();
}

std::shared_ptr<RegisterWindow> card(std::size_t n) {
    std::lock_guard lock(cards().mutex);
    return n < cards().list.size() ? cards().list[n] : nullptr;
}

void set_cards(std::vector<std::shared_ptr<RegisterWindow>> list) {
    std::lock_guard lock(cards().mutex);
    cards().list = std::move(list);
    cards().touched = true;
}

void reset_cards() {
    std::lock_guard lock(cards().mutex);
    cards().list = {std::make_shared<OldStepCard>()};
    cards().touched = false;
}

bool replace_untouched_cards(std::shared_ptr<RegisterWindow> card) {
    std::lock_guard lock(cards().mutex);
    if (cards().touched) return false;
    cards().list = {std::move(card)};
    cards().touched = true;
    return true;
}

std::shared_ptr<RegisterWindow> new_card_with_platter() {
    auto card = std::make_shared<NewStepCard>();
    card->fit_encoder(kPlatterEncoder);
    return card;
}

std::array<std::shared_ptr<RegisterWindow>, 4> card_ranges(std::size_t n) {
    auto window = card(n);
    if (!window) return {};
    return {std::make_shared<PlainMemory>(), std::make_shared<PlainMemory>(), window, std::make_shared<PlainMemory>()};
}

std::string interface_path(std::size_t n) {
    if (n >= card_count()) return {};
    return kInterfacePrefix + std::to_string(n);
}

std::shared_ptr<RegisterWindow> card_of_interface(const std::string& path) {
    const std::string prefix = kInterfacePrefix;
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return nullptr;
    const std::string number = path.substr(prefix.size());
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 3) return nullptr;
    return card(static_cast<std::size_t>(std::stoul(number)));
}

}  // namespace hwsim::pravo

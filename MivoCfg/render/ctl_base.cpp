/*
 * Collects what a script says about axes, switches, analog channels, inputs and outputs in fixed
 * tables of slots, and keeps flag words and level masks beside them. A record is complete before
 * it is placed, so a failed name lookup or a bad index leaves the tables as they were. AddAxis has
 * to come before PlaceAxisConfig for slots 0-3, which reads the axis record to choose the home
 * switch. Members with a result set it to 0 first and to -1 once the record is stored.
 */
#include "MivoCfg/render/ctl_base.h"

#include <cstdlib>

#include "platform/files/files.h"

namespace mivocfg {

using platform::com::E_INVALIDARG;
using platform::com::S_OK;

// Adding the same index again replaces the axis record. Switch entries that PlaceAxisConfig
// derived from the earlier home_neg_dir stay until it runs again for that slot.
HRESULT CCtlBase::AddAxis(std::int32_t index, std::int16_t id, double max_feed, double stroke, double soft_lim_range,
                          std::int32_t home_neg_dir, std::int32_t* result) {
    *result = 0;
    if (index < 0 || index >= kAxisSlots) return E_INVALIDARG;
    auto axis = std::make_unique<AxisRecord>();
    // Only the low byte is kept: an id of 0x141 is stored as 0x41, the letter A.
    axis->id = static_cast<char>(id & 0xff);
    axis->max_feed = max_feed;
    axis->stroke = stroke;
    axis->soft_lim_range = soft_lim_range;
    axis->home_neg_dir = home_neg_dir;
    axes_[index] = std::move(axis);
    *result = -1;
    return S_OK;
}

// Every check comes before the first store, so a refused call changes neither configs_ nor
// input_map_. Slots 4-7 have no axis record and leave the switch entries alone.
HRESULT CCtlBase::PlaceAxisConfig(std::int32_t index, std::shared_ptr<AxisConfig> record, bool replace,
                                  std::int32_t neg_lim, std::int32_t pos_lim, std::optional<std::int32_t> home_input,
                                  std::int32_t* result) {
    *result = 0;
    if (index < 0 || index >= kConfigSlots) return E_INVALIDARG;
    if (configs_[index] && !replace) return E_INVALIDARG;
    const bool machine_axis = index < kAxisSlots;
    if (machine_axis && !axes_[index]) return E_INVALIDARG;
    // Replacing drops only this reference to the old record; an axis object still holding it goes
    // on changing the old record, not the new one.
    configs_[index] = std::move(record);
    if (machine_axis) {
        // The argument of value_or is evaluated even when home_input is given, so this line relies
        // on the check above that the axis exists.
        const std::int32_t home = home_input.value_or(axes_[index]->home_neg_dir ? neg_lim : pos_lim);
        // Each switch type has four adjacent entries, one per axis. Numbers are stored one higher,
        // so switch 0 differs from an untouched entry, which is 0. Axis 2 with neg_lim 4, pos_lim
        // 5 and homing negative sets entry 98 to 5, 106 to 6 and 102 to 5.
        input_map_[96 + index] = neg_lim + 1;   // XLimNeg...
        input_map_[104 + index] = pos_lim + 1;  // XLimPos...
        input_map_[100 + index] = home + 1;     // XHome...
    }
    *result = -1;
    return S_OK;
}

// Every slot below free_slot is filled, and free_slot never passes the slot being looked at, so a
// move cannot overwrite a record. Slots 0, 3 and 5 become 0, 1 and 2. Only configs_ changes; axes_
// and input_map_ keep their original indexes.
void CCtlBase::CompactAxisConfigs() {
    int free_slot = 0;
    for (auto& config : configs_) {
        if (!config) continue;
        if (&config != &configs_[free_slot]) configs_[free_slot] = std::move(config);
        ++free_slot;
    }
}

std::string CCtlBase::AxisMapList() const {
    return ConfigList<AxisConfig>(
        [](const AxisConfig& config) { return std::string(1, static_cast<char>('0' + config.axis)); });
}

// Counts the configured slots, up to 8, not the axes added with AddAxis.
HRESULT CCtlBase::get_AxesDefined(std::int32_t* count) {
    *count = 0;
    for (const auto& config : configs_) *count += config ? 1 : 0;
    return S_OK;
}

// A filled slot is not overwritten: the search restarts at 0, so with slots 0, 1 and 5 filled, a
// record meant for 5 lands in 2. A valid index fails only when all 128 slots are filled.
HRESULT CCtlBase::PlaceADC(std::int32_t index, std::unique_ptr<ADCRaw> record, std::int32_t* result) {
    *result = 0;
    if (index < 0 || index >= kADCSlots) return E_INVALIDARG;
    if (adc_maps_[index]) {
        index = 0;
        while (index < kADCSlots && adc_maps_[index]) ++index;
        if (index == kADCSlots) return E_INVALIDARG;
    }
    adc_maps_[index] = std::move(record);
    *result = -1;
    return S_OK;
}

// Here map_to is already a number, so no lookup can throw and no with_lookup_errors is needed.
HRESULT CCtlBase::AddADCFiltered(std::int32_t index, std::int32_t channel, std::int32_t map_to, std::int32_t min,
                                 std::int32_t max, std::int32_t div, std::int32_t deadband, std::int32_t origin,
                                 std::int32_t range, std::int32_t* result) {
    auto record = std::make_unique<ADCFiltered>();
    record->channel = static_cast<std::uint8_t>(channel);
    record->type = 2;
    record->map_to = map_to;
    record->min = static_cast<std::uint16_t>(min);
    record->max = static_cast<std::uint16_t>(max);
    record->div = static_cast<std::uint16_t>(div);
    record->deadband = static_cast<std::uint16_t>(deadband);
    record->origin = static_cast<std::uint16_t>(origin);
    record->range = range;
    return PlaceADC(index, std::move(record), result);
}

HRESULT CCtlBase::AddADCBinary(std::int32_t index, std::int32_t channel, const std::string& map_to,
                               std::int32_t max_off, std::int32_t min_on, std::int32_t* result) {
    *result = 0;
    return with_lookup_errors([&] {
        auto record = std::make_unique<ADCBinary>();
        record->channel = static_cast<std::uint8_t>(channel);
        record->type = 3;
        record->map_to = LookupVirtualInput(map_to);
        record->max_off = static_cast<std::uint16_t>(max_off);
        record->min_on = static_cast<std::uint16_t>(min_on);
        return PlaceADC(index, std::move(record), result);
    });
}

HRESULT CCtlBase::AddADCSteadyState(std::int32_t index, std::int32_t channel, const std::string& map_to,
                                    std::int32_t min_valid, std::int32_t max_valid, std::int32_t tol, std::int32_t time,
                                    std::int32_t count, std::int32_t* result) {
    *result = 0;
    return with_lookup_errors([&] {
        auto record = std::make_unique<ADCSteadyState>();
        record->channel = static_cast<std::uint8_t>(channel);
        record->type = 4;
        record->map_to = LookupVirtualInput(map_to);
        record->min_valid = static_cast<std::uint16_t>(min_valid);
        record->max_valid = static_cast<std::uint16_t>(max_valid);
        record->tol = static_cast<std::uint16_t>(tol);
        record->time = static_cast<std::uint16_t>(time);
        record->count = static_cast<std::uint16_t>(count);
        return PlaceADC(index, std::move(record), result);
    });
}

// Unlike PlaceADC, this searches upward from index and does not return to lower slots. With 3 and
// 4 filled, a record for 3 goes to 5; with 49 filled, a record for 49 fails even if slot 0 is
// free.
template <class Record>
HRESULT CCtlBase::PlaceIO(std::array<std::unique_ptr<Record>, kIOSlots>& slots, std::int32_t index,
                          std::unique_ptr<Record> record) {
    if (index < 0 || index >= kIOSlots) return E_INVALIDARG;
    while (index < kIOSlots && slots[index]) ++index;
    if (index == kIOSlots) return E_INVALIDARG;
    slots[index] = std::move(record);
    return S_OK;
}

namespace {

template <class Record>
std::unique_ptr<Record> io_record(const std::string& desc, const std::string& tb_btn, const std::string& on_desc,
                                  const std::string& off_desc, std::int32_t ignore, std::int32_t invert) {
    auto record = std::make_unique<Record>();
    record->desc = desc;
    record->tb_btn = tb_btn;
    record->on_desc = on_desc;
    record->off_desc = off_desc;
    record->ignore = ignore != 0;
    record->invert = invert != 0;
    return record;
}

}  // namespace

// The slot finally used may be higher than index, and the caller is not told which one it was.
HRESULT CCtlBase::AddInput(std::int32_t index, const std::string& desc, const std::string& map_to,
                           const std::string& tb_btn, const std::string& on_desc, const std::string& off_desc,
                           std::int32_t ignore, std::int32_t invert) {
    return with_lookup_errors([&] {
        auto record = io_record<InputRecord>(desc, tb_btn, on_desc, off_desc, ignore, invert);
        record->map_to = LookupVirtualInput(map_to);
        return PlaceIO(inputs_, index, std::move(record));
    });
}

HRESULT CCtlBase::AddOutput(std::int32_t index, const std::string& desc, const std::string& map_to,
                            const std::string& tb_btn, const std::string& on_desc, const std::string& off_desc,
                            std::int32_t ignore, std::int32_t invert, std::int32_t reset,
                            const std::string& control_input) {
    return with_lookup_errors([&] {
        auto record = io_record<OutputRecord>(desc, tb_btn, on_desc, off_desc, ignore, invert);
        record->map_to = LookupVirtualOutput(map_to);
        record->reset = reset != 0;
        // An empty name skips the lookup and leaves the record's initial control_input. Unlike a
        // bad map_to, which fails the whole call, a bad name here is caught on the spot.
        if (!control_input.empty()) {
            try {
                record->control_input = LookupVirtualInput(control_input);
            } catch (const LookupError&) {
                record->control_input = 0;  // an unreadable control input is no reason to lose the output
            }
        }
        return PlaceIO(outputs_, index, std::move(record));
    });
}

namespace {

// `which` is a mask, not a bit number, and may carry several bits: clearing 4 in flags of 5 leaves
// 1.
void change_flags(std::uint32_t& flags, std::int32_t which, std::int32_t set) {
    const auto mask = static_cast<std::uint32_t>(which);
    flags = set ? flags | mask : flags & ~mask;
}

// Bit n of `mask` cleared (active low) or set for every number in `list`;
// "ALL" all of them.
void change_active_levels(std::uint64_t& mask, const std::string& list, std::int32_t set) {
    if (platform::equals_nocase(list, "ALL")) {
        mask = set ? 0 : ~std::uint64_t{0};
        return;
    }
    const char* at = list.c_str();
    while (*at) {
        // Anything but a digit separates numbers, so "1,3" and "1 3" read alike.
        if (*at < '0' || *at > '9') {
            ++at;
            continue;
        }
        char* end = nullptr;
        // Base 0 accepts hexadecimal, so "0x10" means 16. Since `at` is on a digit, at least one
        // character is consumed and the loop moves forward.
        const unsigned long long number = std::strtoull(at, &end, 0);
        at = end;
        // Shifting a 64-bit value by 64 or more is undefined. This also drops numbers too large
        // for strtoull, which returns its maximum for them.
        if (number >= 64) continue;
        const std::uint64_t bit = std::uint64_t{1} << number;
        // From a mask of all ones, "1,3" with set clears bits 1 and 3, leaving 0xFFFFFFFFFFFFFFF5.
        mask = set ? mask & ~bit : mask | bit;
    }
}

}  // namespace

HRESULT CCtlBase::SetOptionFlag(std::int32_t which, std::int32_t set) {
    change_flags(options_, which, set);
    return S_OK;
}

// When `which` holds several bits, one of them being set is enough for -1.
HRESULT CCtlBase::GetOptionFlag(std::int32_t which, std::int32_t* set) {
    *set = (options_ & static_cast<std::uint32_t>(which)) ? -1 : 0;
    return S_OK;
}

HRESULT CCtlBase::SetExtraFlag(std::int32_t which, std::int32_t set) {
    change_flags(extra_flags_, which, set);
    return S_OK;
}

HRESULT CCtlBase::GetExtraFlag(std::int32_t which, std::int32_t* set) {
    *set = (extra_flags_ & static_cast<std::uint32_t>(which)) ? -1 : 0;
    return S_OK;
}

// The level masks start with all bits set, so nothing is active low until listed. Calls add up:
// numbers not in the list keep their level, except that "ALL" rewrites the whole mask.
HRESULT CCtlBase::SetInputActiveLow(const std::string& inputs, std::int32_t set) {
    change_active_levels(active_in_level_, inputs, set);
    return S_OK;
}

HRESULT CCtlBase::SetOutputActiveLow(const std::string& outputs, std::int32_t set) {
    change_active_levels(active_out_level_, outputs, set);
    return S_OK;
}

}  // namespace mivocfg

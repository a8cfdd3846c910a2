#pragma once
// The virtual input and output names each controller family knows, with
// their numbers. The same name may stand for different numbers in different
// families ("Probe" is 118 on NextMove, 116 on the others).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mivocfg {

struct VirtualName {
    std::string_view name;
    std::int32_t number;
};

using NameTable = std::span<const VirtualName>;

// The number of `name` in `table`, compared without regard to case.
std::optional<std::int32_t> find_virtual_name(NameTable table, std::string_view name);

NameTable nm_input_names();        // 51
NameTable nm_output_names();       // 29
NameTable sc_input_names();        // 55
NameTable stepper_input_names();   // the first 44 of the networked ones
NameTable sc_output_names();       // 26
NameTable stepper_output_names();  // 23

// The stepper channel outputs of a NextMove or networked controller
// ("BOOST0" 32 ... "PULSE3" 43).
NameTable stepper_channel_names();

}  // namespace mivocfg

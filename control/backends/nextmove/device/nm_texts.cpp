#include "control/backends/nextmove/device/nm_texts.h"

#include <mutex>

#include "control/services/common/string_table.h"

namespace nextmove {

void add_nm_device_strings() {
    static std::once_flag once;
    std::call_once(once, [] {
        shell::add_res_strings({{IDS_LEADSCREW_LOAD_ERROR, "Error Loading Leadscrew Comp table for axis #%d : (%d)."}});
    });
}

}  // namespace nextmove

// libFuzzer entry point: random and mutated texts run as option scripts
// against recording objects. A crash, a hang, or an error without a proper
// line is a finding.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "MivoCfg/script/fuzz/script_fuzz_items.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!mivocfg::script::runs_to_a_proper_end(text)) std::abort();
    return 0;
}

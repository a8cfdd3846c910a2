// INI text through the configuration objects' model: what is saved loads
// back to the same text, so a file kept by the program is never changed by
// reading and saving it again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "MivoCfg/ini/mem_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mivocfg::CMemINI first;
    first.load_text(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string saved = first.saved_text();
    mivocfg::CMemINI second;
    second.load_text(saved);
    if (second.saved_text() != saved) std::abort();
    return 0;
}

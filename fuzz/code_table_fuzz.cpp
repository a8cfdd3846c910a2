// Code-table text through the loader, then every letter looked up: a table
// either loads or is refused with its code, and a loaded table answers every
// lookup.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "control/kernel/parse/code_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CodeTable table;
    const int result = load_code_table_text(table, std::string(reinterpret_cast<const char*>(data), size));
    if (result != 0 && result != 1024 && result != 1025 && result != 1026) std::abort();
    if (result != 0) return 0;
    static const int32_t codes[] = {0, 1, 2, 17, 54, 5410, 98, 100, -1, 999999};
    for (char letter = ' '; letter < 127; ++letter) {
        for (int32_t start : codes) {
            int32_t code = start;
            uint32_t flags = 0;
            const char* text = nullptr;
            code_table_lookup(&table, letter, code, flags, text);
        }
    }
    return 0;
}

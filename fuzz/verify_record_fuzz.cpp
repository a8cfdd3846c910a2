// A verification record file from outside through the reader that lists it:
// each record is read or the file refused with its offset, never a read past
// the end. A tool record's body survives being written and read again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "control/verify/record_listing.h"
#include "control/verify/verify_codec.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    const std::string path = fuzz::write_scratch("record.ver", fuzz::as_text(data, size));
    std::string error;
    if (!verify::dump_records(path, sink, error) && error.empty()) std::abort();

    if (size >= verify::kToolBodyBytes) {
        const verify::ToolValues tool = verify::parse_tool_body(data);
        const std::vector<uint8_t> body = verify::tool_body(tool);
        if (body.size() != verify::kToolBodyBytes) std::abort();
        const verify::ToolValues again = verify::parse_tool_body(body.data());
        if (again.number != tool.number || again.slot != tool.slot || again.shape != tool.shape) std::abort();
    }
    return 0;
}

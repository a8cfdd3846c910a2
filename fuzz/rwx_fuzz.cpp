// .RWX model text through the model reader: whatever it reads, the writer
// writes as text that reads back to the same text, so a model saved by the
// library never changes by being read and saved again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_file.h"
#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"
#include "sim3d/render/rwx/rwx_reader.h"
#include "sim3d/render/rwx/rwx_writer.h"

namespace {
// Included names are looked for in the process's own empty scratch folder,
// never in the folder the fuzzer runs in.
const bool kReady = [] {
    RwOpen("NullDevice");
    RwSetShapePath(fuzz::scratch_folder().c_str(), 1);
    return true;
}();

std::string written(std::uint32_t handle) {
    const rwl::Clump* clump = rwl::Library::get().clump(handle);
    if (!clump) std::abort();
    return rwl::modelText(*clump);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kReady;
    const std::uint32_t first = rwl::readModelText(fuzz::as_text(data, size), fuzz::scratch_folder() / "input.rwx");
    if (!first) return 0;
    const std::string text = written(first);
    rwl::Library::get().release(first);
    // Reading a big model twice proves nothing more than reading a small one.
    if (text.size() > (1u << 22)) return 0;
    const std::uint32_t second = rwl::readModelText(text, fuzz::scratch_folder() / "again.rwx");
    if (!second) std::abort();
    if (written(second) != text) std::abort();
    rwl::Library::get().release(second);
    return 0;
}

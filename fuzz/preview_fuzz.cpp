// The solid-verification engine's files and commands from outside: the
// project file, its set-up file "PREVIEW.RVP" and then one command line per
// record, NUL-separated in that order. Each is taken or refused with a
// result code; the height field stays the size it says.
//
// The field is capped well below its default size: a tool wider than the
// stock cuts every cell on every chord of an arc, so one input's work grows
// with the field, and an input of a hundred chords over the default field
// outlasted the fuzzer's timeout. The cap comes last, where it overrides
// the input's own; the input's line is still read and checked.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "control/verify/engine/preview_engine.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest = fuzz::as_text(data, size);
    constexpr std::string_view kFieldCap = "\nMaxCells=4096\n";
    const std::string project = fuzz::write_scratch("fuzz.rvj", std::string(fuzz::take_part(rest)) += kFieldCap);
    fuzz::write_scratch("PREVIEW.RVP", fuzz::take_part(rest));
    preview::PreviewEngine engine;
    if (engine.Open(project, nullptr, 320, 240) != preview::kOk) return 0;
    int lines = 0;
    while (!rest.empty() && lines++ < 64) {
        const size_t end = rest.find('\n');
        engine.Execute(std::string(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    const preview::HeightField& field = engine.Field();
    if (field.Heights().size() != static_cast<size_t>(field.Columns()) * static_cast<size_t>(field.Rows()))
        std::abort();
    return 0;
}

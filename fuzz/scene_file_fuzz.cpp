// Scene files through the scene loader: the input is a cell or object file
// read in cell set-up (and, by its first byte, in the production line's
// mode). Whatever loads must save, and the rows written read back to rows
// that write the same text again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_file.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/rwl_scene_objects.h"
#include "sim3d/render/rwl.h"
#include "sim3d/scene/environment.h"
#include "sim3d/scene/object_rows.h"
#include "sim3d/scene/scene_files.h"
#include "sim3d/scene/scene_saving.h"

namespace {

ko3d::SimWindowContext& window() {
    static ko3d::SimWindowContext context;
    static ko3d::RwlSceneObjects objects;
    static const bool ready = [] {
        RwOpen("NullDevice");
        // Models and textures are looked for in the empty scratch folder only.
        RwSetShapePath(fuzz::scratch_folder().c_str(), 1);
        ko3d::EngineState& state = ko3d::engine();
        state.sceneObjects = &objects;
        state.resourceFolder = fuzz::scratch_folder().string();
        state.hostFolder = fuzz::scratch_folder().string() + "/";
        context.scene = RwCreateScene();
        return true;
    }();
    (void)ready;
    return context;
}

// A row written, read and written again gives the same text from then on.
void check_rows(std::string_view text) {
    ko3d::SceneObjectRow row;
    if (!ko3d::ParseObjectRow(text, row)) return;
    const std::string once = ko3d::FormatObjectRow(row.record, row.position, row.heading);
    ko3d::SceneObjectRow again;
    if (!ko3d::ParseObjectRow(once, again)) std::abort();
    const std::string twice = ko3d::FormatObjectRow(again.record, again.position, again.heading);
    ko3d::SceneObjectRow third;
    if (!ko3d::ParseObjectRow(twice, third)) std::abort();
    if (ko3d::FormatObjectRow(third.record, third.position, third.heading) != twice) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ko3d::SimWindowContext& context = window();
    const std::string_view text = fuzz::as_text(data, size);
    check_rows(text.substr(0, ko3d::kMaxObjectRow));
    ko3d::engine().mode = size > 0 && (data[0] & 1) ? ko3d::kModeCimSimulation : ko3d::kModeKelvast;
    ko3d::SetCurrentContext(&context);
    const std::string file = fuzz::write_scratch("input.3DO", text);
    if (ko3d::SimLoad3DFile(file) != 1) std::abort();
    if (ko3d::SimSave3DFile(fuzz::scratch_folder().string() + "/saved.3DO") != 1) std::abort();
    ko3d::ResetScene(context, "*.3DO");
    ko3d::FreeEnvironment(context);
    return 0;
}

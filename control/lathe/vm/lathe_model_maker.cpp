/*
 * Makes a factory that asks for the tool library anew on each call, wraps it as tool shapes and
 * passes these to the virtual lathe; an empty getter counts as no library.
 */
#include "control/lathe/vm/lathe_model_maker.h"

namespace lathe_vm {

machine3d::MachineModelMaker lathe_model_maker(std::function<std::shared_ptr<lathe::CTToolLibrary>()> library) {
    return [library = std::move(library)](
               int modelIndex, ControlContext* ctx, const machine3d::Machine3DConfig& config,
               machine3d::Machine3DSink& sink) -> std::unique_ptr<machine3d::CVirtualMachine> {
        std::shared_ptr<const LatheToolShapes> shapes = make_library_tool_shapes(library ? library() : nullptr);
        return create_virtual_lathe(modelIndex, ctx, config, sink, std::move(shapes));
    };
}

}  // namespace lathe_vm

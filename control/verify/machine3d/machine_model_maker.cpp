/*
 * Chooses who builds a machine model: the installed maker when there is one, otherwise
 * create_virtual_machine with the same arguments.
 */
#include "control/verify/machine3d/machine_model_maker.h"

#include <mutex>

#include "control/verify/machine3d/virtual_mill.h"

namespace machine3d {

namespace {

std::mutex g_makerLock;
MachineModelMaker& installed_maker() {
    static MachineModelMaker maker;
    return maker;
}

}  // namespace

void set_machine_model_maker(MachineModelMaker maker) {
    std::lock_guard<std::mutex> lock(g_makerLock);
    installed_maker() = std::move(maker);
}

std::unique_ptr<CVirtualMachine> make_machine_model(int modelIndex, ControlContext* ctx, const Machine3DConfig& config,
                                                    Machine3DSink& sink) {
    MachineModelMaker maker;
    {
        // The lock covers only the copy, so the maker runs unlocked and may itself install another
        // one without a deadlock.
        std::lock_guard<std::mutex> lock(g_makerLock);
        maker = installed_maker();
    }
    if (maker) return maker(modelIndex, ctx, config, sink);
    return create_virtual_machine(modelIndex, ctx, config, sink);
}

}  // namespace machine3d

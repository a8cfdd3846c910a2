#pragma once
// The maker of the 3D window's machine model. The mill models are the
// default; an edition with models of its own (the lathe's) installs its
// maker at start-up, before the window is made.

#include <functional>
#include <memory>

#include "control/verify/machine3d/virtual_machine.h"

namespace machine3d {

// The model of a model index; null where the index has none (no 3D window).
using MachineModelMaker = std::function<std::unique_ptr<CVirtualMachine>(
    int modelIndex, ControlContext* ctx, const Machine3DConfig& config, Machine3DSink& sink)>;

// Null returns to the mill models.
void set_machine_model_maker(MachineModelMaker maker);
std::unique_ptr<CVirtualMachine> make_machine_model(int modelIndex, ControlContext* ctx, const Machine3DConfig& config,
                                                    Machine3DSink& sink);

}  // namespace machine3d

#pragma once
// The lathe edition's maker of the 3D window's model: the virtual lathe for
// the lathe model indexes, over the tools of the lathe tool library.

#include <functional>
#include <memory>

#include "control/lathe/vm/virtual_lathe.h"
#include "control/verify/machine3d/machine_model_maker.h"

namespace lathe_vm {

// `library` is asked when a window is made: the library may be read later
// than the maker is installed.
machine3d::MachineModelMaker lathe_model_maker(std::function<std::shared_ptr<lathe::CTToolLibrary>()> library);

}  // namespace lathe_vm

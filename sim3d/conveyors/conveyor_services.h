#pragma once
// Joins the conveyors to scene loading, saving, resetting, the placing
// click and object deletion.

namespace ko3d {

void InstallConveyorServices();

}  // namespace ko3d

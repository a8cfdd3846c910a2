#pragma once
// The program's one tool library and the path of its file, shared by the
// application (load at start-up, save at exit), the kernel's tool lookups
// and the sensor data.

#include <memory>
#include <string>

class CToolLibrary;
struct KernelServices;

void set_app_tool_library(std::shared_ptr<CToolLibrary> library, const std::string& path);
std::shared_ptr<CToolLibrary> app_tool_library();
std::string app_tool_library_path();

// Points the kernel's tool lookups (validity, station, height, diameters)
// at `library`.
void install_tool_library_access(KernelServices& services, std::shared_ptr<CToolLibrary> library);

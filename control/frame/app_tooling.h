#pragma once
// The program's tool library and configuration rebuild: the mill tool
// library behind the start-up's ToolLibraryPort (and the kernel's tool
// lookups), and the rebuild of Machine.cfg at controller start.

class CWVDR32App;

void install_app_tooling(CWVDR32App& app);

#pragma once
// ncrun's lathe layer: a configuration whose model is a lathe runs with the
// lathe tool library and the lathe's block interpretation, as divuz runs it.

// Makes ncrun's machines take the lathe layer for lathe configurations.
void install_ncrun_lathe_layer();

#include <vector>

// The machine ncrun prepared is a lathe (its tool library was loaded).
bool ncrun_machine_is_lathe();
// A tool's outline points from the lathe tool library; empty without one.
std::vector<double> ncrun_lathe_tool_outline(int tool);

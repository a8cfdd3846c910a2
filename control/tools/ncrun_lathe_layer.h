#pragma once
// ncrun's lathe layer: a configuration whose model is a lathe runs with the
// lathe tool library and the lathe's block interpretation, as divuz runs it.

// Makes ncrun's machines take the lathe layer for lathe configurations.
void install_ncrun_lathe_layer();

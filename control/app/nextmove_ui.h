#pragma once
// The NextMove back-end's operator windows: the spindle-fault dialog.
void install_nextmove_ui();

#pragma once
// The tool changer's part of the main frame: the tool-change button over the
// changer toolbar's palette command (38500), the station commands 38501 + i,
// and the changer's operator windows behind the tooling's calls.

class CMainFrame;
struct ControlContext;

void install_atc_commands(CMainFrame& frame, ControlContext* ctx);

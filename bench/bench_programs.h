#pragma once
// The other programs of the speed comparison, written at run time (never
// kept in the tree), in inches and inside the sample mill's travel, in the
// G-code that both this kernel and LinuxCNC's rs274 read.

#include <string>

// `moves` plain G1 X Y lines zigzagging over the table.
bool write_lines_program(const std::string& path, long moves);
// `arcs` G2/G3 half circles of radii 0.05 to 0.5 in, centre words I J,
// in rows across the table.
bool write_arcs_program(const std::string& path, long arcs);
// `lines` lines of macro assignments and bracket expressions, every third
// one a feed move whose words are bracket expressions.
bool write_macro_program(const std::string& path, long lines);
// A lathe program of `lines` lines for the sample lathe: turning, peck
// drilling, arc roughing and threading cycles with their positioning and
// cancel lines, over and over.
bool write_lathe_cycles_program(const std::string& path, long lines);

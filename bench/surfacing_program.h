#pragma once
// A 3D surfacing program written at run time (never kept in the tree):
// back-and-forth passes along X over a wavy surface, one G1 X Y Z move per
// line, in inches, inside the sample mill's travel.

#include <string>

// Writes a program of `moves` feed moves (plus a few set-up lines) to
// `path`; false when it cannot be written.
bool write_surfacing_program(const std::string& path, long moves);

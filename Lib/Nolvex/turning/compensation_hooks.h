#pragma once
// Nose-radius compensation: the output stage hands every move under G41 or
// G42 to the look-ahead, which decodes the blocks after it until one decides
// the corner, computes the compensated end point and the corner points, and
// puts the interpreter back as it was.

namespace nolvex::turning {

// Writes record `slot` (and the corner records after it) for the current
// block; 0, or an error code.
int CompensateBlock(int slot);

// The compensated end of the current block in MachinePosition, with the
// corner points to insert, from the registers of the output stage (target,
// increment and arc centre of the current block, increment and arc centre of
// the next). `side` is 41 or 42, a negative `radius` swaps it. 0, or 20 (the
// offset elements do not meet), 21 (the compensated line runs backwards), 5
// (the next compensated arc has no radius).
int ComputeCompensatedCorner(int currentKind, int nextKind, int plane, int side, int cancelFlag, double radius);

struct PlaneVector {
    double x, y;
};

// Unit vector of (dx, dy); false for a vector below 0.00000001 in both parts.
bool UnitDirection(double dx, double dy, PlaneVector& unit);
// Unit normal of (dx, dy) to its left under G41 and to its right under G42.
bool UnitNormal(int side, double dx, double dy, PlaneVector& normal);

}  // namespace nolvex::turning

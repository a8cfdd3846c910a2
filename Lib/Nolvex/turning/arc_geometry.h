#pragma once
// Plane geometry of the output stage: arc centres from a radius, the start
// and end radius check, and the tool-tip shift.

namespace nolvex::turning {

// First and second plane axis and the normal axis of G17, G18, G19
// (X-Y, Z-X, Y-Z).
int FirstPlaneAxis(int plane);
int SecondPlaneAxis(int plane);
int NormalAxis(int plane);

enum ArcCentreResult { kArcOk = 0, kRadiusTooSmall = 1, kChordTooShort = 2 };

// Centre relative to the start point of an arc of kind 2 (CW) or 3 (CCW) with
// radius R over the increment; a negative R takes the larger arc.
ArcCentreResult ArcCentreFromRadius(int plane, double* centre, int kind, double radius, const double* increment,
                                    double tolerance);

// True when start and end radius differ by the tolerance or more; a
// tolerance of 0 switches the check off.
bool CheckArcRadiusMismatch(int plane, const double* centre, const double* increment, double tolerance);

// Moves X and Z by d in the tool's tip direction (1-8); 0 and 9 stay put.
void ApplyTipDirectionShift(double* position, int direction, double d);

bool IsNearZero(double x);

}  // namespace nolvex::turning

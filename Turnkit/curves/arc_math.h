#pragma once
// Arithmetic of one arc segment (chord and bulge): derived quantities,
// evaluation as a rational quadratic with derivatives, extreme points and the
// bulges of arcs given by three points or by a start direction.

#include "Turnkit/curves/curve.h"

namespace turnkit {

double arc_weight(double k);
// False for a chord (|4k| <= t).
bool arc_centre(const ArcSegment& arc, Vec2* centre);
double arc_radius(const ArcSegment& arc);  // -1 for a chord
double arc_sagitta(const ArcSegment& arc);
double arc_included_angle(double k);
double arc_half_bulge(double k);
inline double arc_complement_bulge(double k) { return 1.0 / k; }

// Point and derivatives of the arc at u in [0, 1].
void arc_eval(const ArcSegment& arc, double u, int derivs, Vec2* out);
// Direction in which the arc leaves its start / arrives at its end (not unit).
Vec2 arc_start_direction(const ArcSegment& arc);
Vec2 arc_end_direction(const ArcSegment& arc);
// The arc between parameters u0 and u1 of `arc`.
ArcSegment arc_sub_arc(const ArcSegment& arc, double u0, double u1);
// Box of the arc between parameters u0 and u1.
Box arc_box(const ArcSegment& arc, double u0, double u1);

// Bulge of the arc from a through b to c (0 when b lies on the chord line).
double bulge_through(Vec2 a, Vec2 b, Vec2 c);
// Bulge of the arc leaving a in direction d and ending at c.
double bulge_tangent(Vec2 a, Vec2 d, Vec2 c);

// Roots in [0, 1] of p0 (1-u)^2 + 2 p1 u (1-u) + p2 u^2; returns their count
// (0 to 2), ordered by value.
int bernstein_quadratic_roots(double p0, double p1, double p2, double roots[2]);

}  // namespace turnkit

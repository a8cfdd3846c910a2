#pragma once
// Geometry of the rotary knobs: where the pointer dot of a value sits, which
// value a pointer position means, and how a drag moves the value.
//
// Client coordinates, y downwards. A sweep of 0 is a 270-degree dial from
// lower left, clockwise over the top, to lower right; 360 an endless wheel
// whose minimum and maximum share the bottom position; any other sweep a
// 270-degree dial whose end positions sit that many degrees beyond the scale.

#include <QPoint>

QPoint rotary_point_from_value(int minimum, int maximum, int value, QPoint centre, int radius, int sweep);

// The value at `point` of an endless wheel (halves rounded down).
int rotary_value_from_angle360(int minimum, int maximum, QPoint centre, QPoint point);
// The value at `point` of a 270-degree dial; the dead zone at the bottom
// belongs to the nearer end (right half the maximum, left half the minimum).
int rotary_value_from_angle270(int minimum, int maximum, QPoint centre, QPoint point);

struct RotaryStep {
    int target;
    int lastStep;  // -1, 0 or +1 (endless wheels)
};

// One drag step of an endless wheel at `value` towards the pointer's value
// `pointed`: there at once when it is next to the value, else one step the
// shorter way round (the minimum and the maximum are the same position).
RotaryStep rotary_endless_step(int minimum, int maximum, int value, int pointed);
// One drag step of a dial: at most 5 towards the pointer's value.
int rotary_dial_step(int value, int pointed);

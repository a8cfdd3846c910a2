/*
 * Keeps the one milling state behind mill() and derives each plane's normal axis, with Z for other
 * plane codes.
 */
#include "Lib/Nolvex/milling/mill_state.h"

namespace nolvex::milling {

MillState& mill() {
    static MillState instance;
    return instance;
}

int DrillingAxis(int plane) { return plane == 18 ? kY : plane == 19 ? kX : kZ; }

int PlaneNormal(int plane) { return DrillingAxis(plane); }

bool InPlane(int plane, int axis) { return axis < 3 && axis != PlaneNormal(plane); }

}  // namespace nolvex::milling

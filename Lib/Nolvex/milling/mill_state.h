#pragma once
// The milling dialect's state beside the shared modal state: the block's
// text flags, mirror image, scaling, coordinate rotation, the per-axis tool
// lengths, the G81.4 words and the canned cycle's step state.

#include "Lib/Nolvex/turning/interp_records.h"

namespace nolvex::milling {

constexpr int kX = 0, kY = 1, kZ = 2, kA = 3, kB = 4, kC = 5;

// Internal numbers of the decimal G codes.
constexpr int kG501 = 120, kG511 = 121, kG804 = 130, kG814 = 131, kG741 = 132, kG841 = 133;

// Modal slots the milling dialect adds.
constexpr int kScalingSlot = 17, kRotationSlot = 18, kMirrorSlot = 19;

struct MillBlockFlags {
    bool g51 = false;  // also a G51.1 block
    bool g511 = false;
    bool g501 = false;
    bool g68 = false;
    bool g69 = false;
    bool g12 = false;
    bool g54 = false;
    bool cycleText = false;  // a canned-cycle code written in the block
    bool rGiven = false;
    int pendingLength = 0;  // G43 or G44 waiting for its axis word
    bool g814Word[4] = {};  // T, L, P, Q written
};

struct Transforms {
    bool mirror[turning::kAxes] = {};
    double mirrorCentre[turning::kAxes] = {};
    double scaleCentre[3] = {};
    double scaleFactor[turning::kAxes] = {1, 1, 1, 1, 1, 1};
    double rotationCentre[3] = {};
    double rotationAngle = 0;  // radians
    int rotationNormal = 2;
    double lastPoint[3] = {};     // the last programmed point (of the rotated frame under G68)
    double rotatedPoint[3] = {};  // where the rotated path stands
};

struct HoleCycle {
    int holesLeft = 0;
    int step = 1;
    int total = 0;
    int startReturnLevel = 98;
    double initialLevel = 0;
    double depth = 0;
    double peck = 0;
    bool active = false;
};

struct MillState {
    MillBlockFlags block;
    Transforms transforms;
    HoleCycle cycle;
    int lengthH[3] = {};
    int g814[4] = {1, 1, 0, 0};  // T, L, P, Q
};

MillState& mill();

// Drilling axis of the plane: Z for G17, Y for G18, X for G19.
int DrillingAxis(int plane);
// The two axes of a plane and its normal.
int PlaneNormal(int plane);
bool InPlane(int plane, int axis);

}  // namespace nolvex::milling

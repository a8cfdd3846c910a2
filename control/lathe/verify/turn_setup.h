#pragma once
// The settings of a turning player and the three program-wide colours, with
// their keys of the "Verify" section.

#include <cstdint>
#include <memory>

#include "platform/profile/profile_file.h"

namespace lathe_verify {

// Windows colour references: red in the low byte, blue in the third.
using ColourRef = uint32_t;

struct TurnColours {
    ColourRef background = 0xFFFFFF;
    ColourRef stock = 6345465;
    ColourRef tool = 0x808000;
};
// One set for every player (the set-up's Cancel puts the old ones back).
TurnColours& turn_colours();

struct TurnVerifySetup {
    virtual ~TurnVerifySetup() = default;
    double stockOrigin[2] = {0, 0};  // Z0, X0: the stock's left end on its centre line
    double stockDims[2] = {2, 1};    // length, diameter
    double initToolPos[2] = {2.1, 0.6};
    double viewMin[2] = {-0.1, -0.525};
    double viewMax[2] = {2.1, 0.525};
    bool autoRefresh = true;
    uint16_t updateSpeed = 100;
    bool toolAboveStock = false;
};

struct TurnVerifySetupSolid : TurnVerifySetup {
    int pauseMs = 1;
    int stepsPerShow = 2;
    bool showChuck = true;
};

// Steps between tool displays and the pause of a shown step for a speed
// 0..100.
struct SpeedStep {
    int steps;
    int pauseMs;
};
SpeedStep speed_step(int updateSpeed);
// The speed after `n` steps faster (positive) or slower (negative).
int speed_after(int updateSpeed, int n);

// Section "Verify" of the application profile (StockDimCyl always there).
void load_turn_setup(const platform::ProfileFile& file, const char* section, TurnVerifySetupSolid& setup);
void save_turn_setup(const platform::ProfileFile& file, const char* section, const TurnVerifySetupSolid& setup);

}  // namespace lathe_verify

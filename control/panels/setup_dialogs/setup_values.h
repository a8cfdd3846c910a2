#pragma once
// The settings the set-up dialogs keep: the goto feed and the drag
// resolution ([Defaults]) and the Set Axis To Zero choices ([AxisToZero]) in
// the application profile, and the backlash limits of the machine.

#include <string>

// The application profile (the configuration's App.ini), named when the frame
// installs the set-up commands; while empty the values are the defaults and
// nothing is written. Not the user's App.ini, which holds the display
// decimals (display_settings.h).
void set_setup_profile_file(const std::string& path);

// [Defaults] GotoFeed, `fallback` (the machine's LinearFeed) when absent.
double goto_feed_setting(double fallback);
void write_goto_feed_setting(double feed);
// [Defaults] CSDragResolution, default 0.1.
double cs_drag_resolution_setting();

struct BacklashLimits {
    double minFeed = 1.0, maxFeed = 20.0, minDist = 0.0, maxDist = 0.1;
};
// MinBacklashFeed, MaxBacklashFeed, MinBacklashDist, MaxBacklashDist of the
// machine settings, re-read each time.
BacklashLimits read_backlash_limits();

struct AxisToZeroChoices {
    int posX = 1, posY = 1;
    double offsetX = 0, offsetY = 0, offsetZ = 0;
};
AxisToZeroChoices read_axis_to_zero_choices();
void write_axis_to_zero_choices(const AxisToZeroChoices& choices);

// "Please enter a number between <low> and <high>." (the range message).
std::string range_message(double low, double high);

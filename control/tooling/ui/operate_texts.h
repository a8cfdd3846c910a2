#pragma once
// Texts the changers' operate dialogs share.

// Asked when the dialog closes with the changer not in its safe state.
inline constexpr const char* kLowerStationsQuestion =
    "Warning: You should lower all tool stations and clamp the drawbar\nYou will not be able to run the machine "
    "until you have done so..\nWould you like the chance to do this now?";

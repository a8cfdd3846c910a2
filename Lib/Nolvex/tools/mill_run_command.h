#pragma once
// "nolvexctl mill": streams a mill program through the milling library
// (Nolvex_M) and its bridge the way the mill host drives them, only through
// the library's exports, printing the channel's states and, for every line
// the controller executes, the H number in force and the X, Y, Z positions.
// The library serves the serial board on COM3 meanwhile ([SerialPorts] of
// "Nolvex.ini" beside this program names its device).

namespace nolvexctl {

int run_mill(int argc, char** argv);

}  // namespace nolvexctl

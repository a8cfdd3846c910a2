#pragma once
// "nolvexctl run": streams a turning program to the controller through the
// broker and the bridge the way the lathe host drives them, printing the
// channel's states, the lines the controller executes and the host requests
// (each served at once).

namespace nolvexctl {

int run_stream(int argc, char** argv);

}  // namespace nolvexctl

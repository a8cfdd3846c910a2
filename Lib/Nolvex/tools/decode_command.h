#pragma once
// nolvexctl decode: runs a turning program through the interpreter the way
// the channel streams it and prints one trace line per output record.

namespace nolvexctl {

// argv[0] is "decode"; returns the exit status.
int run_decode(int argc, char** argv);

}  // namespace nolvexctl

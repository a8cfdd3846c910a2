#pragma once
// "nolvexctl board PORT [OUTPUTS [COUNT]]": drives the serial input/output
// board through the milling broker's exports (CommOpen, Comm, CommClose),
// one exchange every 10 ms, printing what each reply brought.

namespace nolvexctl {

int run_board(int argc, char** argv);

}  // namespace nolvexctl

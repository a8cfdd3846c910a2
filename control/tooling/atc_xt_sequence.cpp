#include "control/tooling/atc_xt.h"
#include "control/kernel/exec_engine.h"

int32_t atc_xt_sequence(ExecEngine*, CommandBlock* sequence) {
    sequence->sequence.step = -1;
    return 1;
}
int32_t atc_xt45k_sequence(ExecEngine*, CommandBlock* sequence) {
    sequence->sequence.step = -1;
    return 1;
}

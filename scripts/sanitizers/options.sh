# The sanitizers' run-time options, sourced by scripts/sanitize and scripts/fuzz.
sanitizers="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The paths are quoted: a space would end the option's value.
export LSAN_OPTIONS="suppressions='$sanitizers/lsan.supp':print_suppressions=0"
export TSAN_OPTIONS="suppressions='$sanitizers/tsan.supp':halt_on_error=1:second_deadlock_stack=1:print_suppressions=0"

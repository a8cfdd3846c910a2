#pragma once
// The feed values the emulated screens show.

struct ControlContext;

namespace emul {

// The feed the controller moves with: the run's or jog's linear feed, in
// millimetres per minute in millimetre mode (read without a lock: a value
// a moment late is corrected at the next refresh).
double commanded_feed(const ControlContext* ctx);
// 0 unless a run goes on unpaused, else the value times the feed override.
double feed_with_override(const ControlContext* ctx, double value);

}  // namespace emul

#include "control/tooling/xt_device.h"

#include <atomic>

namespace {
std::atomic<XtDevice*> g_device{nullptr};
}  // namespace

XtDevice* xt_device() { return g_device.load(); }

void set_xt_device(XtDevice* device) { g_device.store(device); }

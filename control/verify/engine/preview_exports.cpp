// The engine's five entry points (C calling convention). The binding loads
// them by these names in place of the ordinals 2, 3, 4, 8 and 11.

#include <mutex>

#include "control/verify/engine/preview_engine.h"

namespace {

preview::PreviewEngine& engine() {
    static preview::PreviewEngine instance;
    return instance;
}

// The engine is one per process; its callers may be on several threads.
std::mutex& engine_lock() {
    static std::mutex m;
    return m;
}

constexpr int kInternalError = 99;

}  // namespace

#define PREVIEW_EXPORT extern "C" __attribute__((visibility("default")))

// Ordinal 2: project file, the window's surface, client width and height.
PREVIEW_EXPORT int PreviewOpen(const char* projectFile, void* window, int width, int height) {
    try {
        std::lock_guard guard(engine_lock());
        return engine().Open(projectFile ? projectFile : "", static_cast<PreviewSurface*>(window), width, height);
    } catch (...) {
        return kInternalError;
    }
}

// Ordinal 3.
PREVIEW_EXPORT void PreviewClose() {
    std::lock_guard guard(engine_lock());
    engine().Close();
}

// Ordinal 4.
PREVIEW_EXPORT void PreviewRedraw() {
    try {
        std::lock_guard guard(engine_lock());
        engine().Redraw();
    } catch (...) {}
}

// Ordinal 8: degrees.
PREVIEW_EXPORT void PreviewSetView(float firstAngle, float secondAngle) {
    std::lock_guard guard(engine_lock());
    engine().SetView(firstAngle, secondAngle);
}

// Ordinal 11: one command line.
PREVIEW_EXPORT int PreviewCommand(const char* line) {
    try {
        std::lock_guard guard(engine_lock());
        return engine().Execute(line ? line : "");
    } catch (...) {
        return kInternalError;
    }
}

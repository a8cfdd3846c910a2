// Opening and closing the library on a device.
#include <cstring>

#include "sim3d/render/core/engine.h"
#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"

namespace rwl {

namespace {
// The static sits inside a function so that it is ready even when another file registers its
// factory during static initialisation.
RendererFactory& openGlFactory() {
    static RendererFactory factory = nullptr;
    return factory;
}

class NullRenderer : public Renderer {
public:
    bool beginUpdate(Camera&) override { return true; }
    void clear(Camera&) override {}
    void renderScene(Camera&, Scene&) override {}
    void endUpdate(Camera&) override {}
    void forgetCamera(Camera&) override {}
    void forgetClump(Clump&) override {}
};
}  // namespace

void setOpenGlRendererFactory(RendererFactory factory) { openGlFactory() = factory; }

}  // namespace rwl

using rwl::Library;

int RwOpen(const char* device) {
    Library& lib = Library::get();
    if (!device) {
        lib.fail(rwBADARG);
        return 0;
    }
    // The device name is not compared: opening again under another name still returns 1 and keeps
    // the first renderer.
    if (!lib.device.empty()) return 1;  // already open: one engine per process
    std::unique_ptr<rwl::Renderer> renderer;
    if (std::strcmp(device, "NullDevice") == 0) {
        renderer = std::make_unique<rwl::NullRenderer>();
    } else if (std::strcmp(device, "MSWindows") == 0 && rwl::openGlFactory()) {
        // The factory may return null; that ends in the same rwBADARG as an unknown device name.
        renderer = rwl::openGlFactory()();
    }
    if (!renderer) {
        lib.fail(rwBADARG);
        return 0;
    }
    // The library changes only once a renderer exists, so a failed open leaves it closed.
    lib.renderer = std::move(renderer);
    lib.device = device;
    lib.lastError = rwNOERROR;
    return 1;
}

void RwClose() {
    Library& lib = Library::get();
    lib.renderer.reset();
    // The empty name is what lets RwOpen run again. Objects and their handles stay in the tables.
    lib.device.clear();
}

int RwGetError() { return Library::get().lastError; }

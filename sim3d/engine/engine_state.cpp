#include "sim3d/engine/engine_state.h"

namespace ko3d {
namespace {

class NoObjects : public SceneObjects {
public:
    void for_each(RwScene, const std::function<void(RwClump, koObjectData*)>&) override {}
};

class NoModels : public ModelLibrary {
public:
    void set_model_path(const std::string&) override {}
    bool probe_model(const std::string&) override { return false; }
};

class NoViews : public SceneViews {
public:
    void render_all(SimWindowContext&) override {}
};

EngineState& state() {
    static EngineState s;
    return s;
}

}  // namespace

EngineState& engine() { return state(); }

// Overwrites the state in place, so references from engine() stay valid, but service pointers and
// the current context become null.
void reset_engine_state() { state() = EngineState{}; }

HostSink& host_sink() {
    static SilentHostSink silent;
    return state().host ? *state().host : silent;
}

SceneObjects& scene_objects() {
    static NoObjects none;
    return state().sceneObjects ? *state().sceneObjects : none;
}

ModelLibrary& model_library() {
    static NoModels none;
    return state().models ? *state().models : none;
}

SceneViews& scene_views() {
    static NoViews none;
    return state().views ? *state().views : none;
}

void SetCurrentContext(SimWindowContext* context) { state().current = context; }

SimWindowContext* CurrentContext() { return state().current; }

}  // namespace ko3d

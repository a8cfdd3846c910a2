/*
 * Keeps one WeldState per simulation window, keyed by the context's address, and looks up bead
 * characteristics in a fixed table. A state gets its camera and matrix on the first weld_state
 * call, is emptied by FreeWeldNodes and is destroyed by ForgetWeldState, after which another call
 * starts afresh. The weld trail is a single object shared by all windows.
 */
#include "sim3d/welding/weld_state.h"

#include <map>
#include <memory>

namespace ko3d {
namespace {

std::map<const SimWindowContext*, std::unique_ptr<WeldState>>& states() {
    static std::map<const SimWindowContext*, std::unique_ptr<WeldState>> all;
    return all;
}

WeldCharacteristic row(float w, int s, int f) { return {w, s, f}; }

// By ((tap - 1) x 3 + wire band) x 4 + travel band.
const WeldCharacteristic kTable[48] = {
    row(2.0f, 1, 1), row(1.8f, 3, 1), row(1.6f, 2, 0), row(1.2f, 2, 0),  // tap 1
    row(3.0f, 1, 1), row(2.0f, 3, 1), row(1.6f, 2, 0), row(1.2f, 2, 0),
    row(4.0f, 1, 1), row(2.4f, 3, 1), row(1.6f, 2, 0), row(1.2f, 2, 0),
    row(3.0f, 1, 1), row(2.0f, 1, 1), row(1.8f, 1, 1), row(1.4f, 1, 1),  // tap 2
    row(4.0f, 1, 1), row(2.2f, 1, 1), row(2.0f, 3, 1), row(1.6f, 2, 0),
    row(4.8f, 1, 1), row(2.8f, 3, 1), row(2.0f, 2, 0), row(1.8f, 2, 0),
    row(4.0f, 1, 1), row(3.0f, 1, 1), row(2.4f, 1, 1), row(2.0f, 1, 1),  // tap 3
    row(4.5f, 1, 1), row(2.8f, 1, 1), row(2.2f, 1, 1), row(1.6f, 1, 1),
    row(5.0f, 1, 1), row(3.0f, 3, 1), row(2.4f, 3, 1), row(2.0f, 2, 0),
    row(5.6f, 1, 1), row(4.0f, 1, 1), row(3.0f, 1, 1), row(2.0f, 1, 1),  // tap 4
    row(6.0f, 1, 1), row(4.0f, 1, 1), row(2.4f, 3, 1), row(2.0f, 2, 0),
    row(6.4f, 1, 1), row(3.0f, 3, 1), row(2.4f, 3, 1), row(2.0f, 2, 0),
};

}  // namespace

WeldState& weld_state(SimWindowContext& context) {
    // For an unknown window operator[] adds an empty slot; the reference binds to that slot, so
    // filling it below stores the state in the map.
    std::unique_ptr<WeldState>& state = states()[&context];
    if (!state) {
        state = std::make_unique<WeldState>();
        state->camera = RwCreateCamera(100, 100);
        if (state->camera) {
            RwSetCameraViewwindow(state->camera, 0.01f, 0.01f);
            RwSetCameraFarClipping(state->camera, 0.1f);
            RwSetCameraNearClipping(state->camera, 0.051f);
        }
        state->matrix = RwCreateMatrix();
    }
    return *state;
}

// WeldState has no destructor that frees its handles, so they are released here before the erase.
// References obtained from weld_state are invalid afterwards.
void ForgetWeldState(SimWindowContext& context) {
    auto& all = states();
    const auto it = all.find(&context);
    if (it == all.end()) return;
    if (it->second->camera) RwDestroyCamera(it->second->camera);
    if (it->second->matrix) RwDestroyMatrix(it->second->matrix);
    all.erase(it);
}

// Settings other than processState survive, as do the camera and matrix.
void FreeWeldNodes(SimWindowContext& context) {
    WeldState& state = weld_state(context);
    state.beads.clear();
    state.selectedBead = 0;
    state.weldedPart = 0;
    state.running = false;
    state.cellReady = false;
    state.settings.processState = 1;
    state.equipment = WeldEquipment{};
}

WeldTrail& weld_trail() {
    static WeldTrail trail;
    return trail;
}

bool WeldCharacteristicOf(int voltageTap, int wireSpeed, int travelSpeed, WeldCharacteristic& out) {
    // A tap outside 1..4 has no rows: it would index past the table.
    if (voltageTap < 1 || voltageTap > 4) return false;
    // Both 38 and 52 fall in band 1, while 37 is band 0 and 53 is band 2.
    const int wireBand = wireSpeed < 38 ? 0 : wireSpeed <= 52 ? 1 : 2;
    const int travelBand = travelSpeed <= 3 ? 0 : travelSpeed <= 15 ? 1 : travelSpeed <= 23 ? 2 : 3;
    // Tap 2, wire speed 45 and travel speed 10 give bands 1 and 1, so the index is ((2 - 1) x 3 +
    // 1) x 4 + 1 = 17: width 2.2, shape 1, fusion 1.
    out = kTable[((voltageTap - 1) * 3 + wireBand) * 4 + travelBand];
    return true;
}

}  // namespace ko3d

/*
 * Turns a host's text command into an object in the scene. The command is split into words, an
 * unused id is drawn from the process-wide counter, and a filled record goes to the general object
 * creation with the right window made current. InstallObjectServices hooks this into the engine
 * state, through which the text commands reach it.
 */
#include "sim3d/objects/demo_part.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/rwl_model_library.h"
#include "sim3d/objects/scene_objects_api.h"

namespace ko3d {
namespace {

constexpr int kLastDemoPartId = 999;
constexpr float kMicrometre = 1e-6f;
constexpr std::size_t kDemoModelLength = 255;

}  // namespace

int NextDemoPartId(SimWindowContext& context) {
    int& counter = engine().demoPartCounter;
    // The counter moves on before the search, so an id is not handed out twice even if its object
    // was never created or is gone.
    ++counter;
    while (counter <= kLastDemoPartId && FindObjectByIntID(context, counter)) ++counter;
    return counter <= kLastDemoPartId ? counter : 0;
}

int SimCreateDemoPart(SimWindowContext& context, std::string_view text) {
    std::istringstream words{std::string(text)};
    std::string command, model, name, x, y, z, a;
    // All seven words must be present, even the last one; a shorter command creates nothing and
    // uses up no id.
    if (!(words >> command >> model >> name >> x >> y >> z >> a)) return 0;
    const int id = NextDemoPartId(context);
    if (!id) return 0;
    context.demoPartModel = model.substr(0, kDemoModelLength);
    koObjectData record;
    std::strncpy(record.type, "DEMO_PART", sizeof record.type - 1);
    std::strncpy(record.name, name.c_str(), sizeof record.name - 1);
    record.intId = record.extId = id;
    // An x of "250000" becomes -0.25. Text that is not a number counts as 0, as strtof defines it.
    const float px = -std::strtof(x.c_str(), nullptr) * kMicrometre;
    const float py = std::strtof(y.c_str(), nullptr) * kMicrometre;
    const float pz = std::strtof(z.c_str(), nullptr) * kMicrometre;
    // The window is made current just for the creation and the previous one is restored, whether
    // or not the object was created.
    SimWindowContext* previous = CurrentContext();
    SetCurrentContext(&context);
    const int created = SimCreateAtLocation(record, px, py, pz, 1);
    SetCurrentContext(previous);
    return created;
}

void InstallObjectServices() {
    EngineState& state = engine();
    state.createDemoPart = &SimCreateDemoPart;
    // Static, because the engine state keeps the pointer after this function returns. A library
    // that is already installed stays.
    static RwlModelLibrary models;
    if (!state.models) state.models = &models;
}

}  // namespace ko3d

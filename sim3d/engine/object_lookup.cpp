#include "sim3d/engine/object_lookup.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/sim_message.h"

namespace ko3d {
namespace {

constexpr int kLastFreeIntId = 10000;

// Records are filled from files and the host: never read past the field.
std::string_view field_text(const char (&field)[32]) { return {field, strnlen(field, sizeof field)}; }

bool is_station(const koObjectData& data) { return field_text(data.type) == "STATION"; }

struct Match {
    RwClump clump = 0;
    int count = 0;
};

enum class Reach { topClumps, wholeTrees };

Match find_last(SimWindowContext& context, Reach reach, const std::function<bool(const koObjectData&)>& matches) {
    Match found;
    const auto visit = [&](RwClump clump, koObjectData* data) {
        if (!data || is_station(*data) || !matches(*data)) return;
        found.clump = clump;
        ++found.count;
    };
    if (reach == Reach::wholeTrees)
        scene_objects().for_each_in_trees(context.scene, visit);
    else
        scene_objects().for_each(context.scene, visit);
    return found;
}

RwClump warn_when_several(const Match& found, std::string_view format, std::string_view what) {
    if (found.count > 1) ShowSimMessage(2, format, {what});
    return found.clump;
}

}  // namespace

RwClump FindObjectByIntID(SimWindowContext& context, int id) {
    // Internal ids are unique in the whole scene: a part stacked on another
    // object or held by a gripper is found as well as one standing alone.
    const Match found = find_last(context, Reach::wholeTrees, [id](const koObjectData& d) { return d.intId == id; });
    return warn_when_several(found, "Found more then one object by IntID %d.\nOnly the last Returned.",
                             std::to_string(id));
}

RwClump FindObjectByExtID(SimWindowContext& context, int id) {
    if (id == 0) return 0;
    const Match found = find_last(context, Reach::topClumps, [id](const koObjectData& d) { return d.extId == id; });
    return warn_when_several(found, "Found more then one object by ExtID %d.\nOnly the last Returned.",
                             std::to_string(id));
}

RwClump FindObjectByName(SimWindowContext& context, std::string_view name) {
    const Match found =
        find_last(context, Reach::topClumps, [name](const koObjectData& d) { return field_text(d.name) == name; });
    return warn_when_several(found, "Found more then one object by Name %s.\nOnly the last Returned.", name);
}

short GetNewIntID(SimWindowContext& context) {
    // One walk of the scene notes the ids in use; the first gap is the new one.
    std::vector<bool> used(kLastFreeIntId + 1, false);
    scene_objects().for_each_in_trees(context.scene, [&](RwClump, koObjectData* data) {
        if (data && !is_station(*data) && data->intId >= 1 && data->intId <= kLastFreeIntId) used[data->intId] = true;
    });
    for (int id = 1; id <= kLastFreeIntId; ++id) {
        if (!used[id]) return static_cast<short>(id);
    }
    return 0;
}

}  // namespace ko3d

/*
 * Finds a free plate position on a weld jig and marks it taken. The marker's on or off state
 * carries that knowledge between the two steps: FreeWeldJigMarker offers only markers that are
 * off, and MarkWeldJigPosition colours one and turns it on.
 */
#include "sim3d/objects/weld_jig.h"

#include "sim3d/engine/engine_state.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/scene_objects_api.h"

namespace ko3d {

void WeldMarkerColor(int code, float rgb[3]) {
    static constexpr float kPalette[9][3] = {{0, 0.5f, 0.5f}, {1, 0, 0}, {1, 1, 0},    {0, 0, 1}, {0, 1, 1},
                                             {0, 1, 0},       {1, 0, 1}, {1, 0.5f, 0}, {1, 1, 1}};
    // Codes outside 1 to 8 fall back to entry 0, so 9 gives the same colour as 0.
    const int index = code >= 1 && code <= 8 ? code : 0;
    for (int k = 0; k < 3; ++k) rgb[k] = kPalette[index][k];
}

RwClump FreeWeldJigMarker(RwClump jig, RwClump hitPart) {
    const int tag = RwGetClumpTag(hitPart);
    auto free_marker = [&](int markerTag) {
        const RwClump m = RwFindTaggedClump(jig, markerTag);
        return m && RwGetClumpState(m) == rwOFF ? m : 0;
    };
    if (tag == 2) {
        const RwClump marker = free_marker(102);
        return marker ? marker : free_marker(103);
    }
    return tag == 3 ? free_marker(101) : 0;
}

int MarkWeldJigPosition(SimWindowContext& context, RwClump marker, std::int32_t colorCode) {
    float rgb[3];
    WeldMarkerColor(colorCode, rgb);
    SetClumpColor(marker, rgb[0], rgb[1], rgb[2]);
    RwSetClumpState(marker, rwON);
    scene_views().render_all(context);
    // Marker 102 gives position 2.
    return RwGetClumpTag(marker) - 100;
}

}  // namespace ko3d

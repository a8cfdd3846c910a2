#include "sim3d/objects/weld_jig.h"

#include "sim3d/engine/engine_state.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/scene_objects_api.h"

namespace ko3d {

void WeldMarkerColor(int code, float rgb[3]) {
    static constexpr float kPalette[9][3] = {{0, 0.5f, 0.5f}, {1, 0, 0}, {1, 1, 0},    {0, 0, 1}, {0, 1, 1},
                                             {0, 1, 0},       {1, 0, 1}, {1, 0.5f, 0}, {1, 1, 1}};
    const int index = code >= 1 && code <= 8 ? code : 0;
    for (int k = 0; k < 3; ++k) rgb[k] = kPalette[index][k];
}

int MarkWeldJigPosition(SimWindowContext& context, RwClump jig, RwClump hitPart, std::int32_t colorCode) {
    const int tag = RwGetClumpTag(hitPart);
    RwClump marker = 0;
    auto free_marker = [&](int markerTag) {
        const RwClump m = RwFindTaggedClump(jig, markerTag);
        return m && RwGetClumpState(m) == rwOFF ? m : 0;
    };
    if (tag == 2) {
        marker = free_marker(102);
        if (!marker) marker = free_marker(103);
    } else if (tag == 3) {
        marker = free_marker(101);
    }
    if (!marker) return 0;
    float rgb[3];
    WeldMarkerColor(colorCode, rgb);
    SetClumpColor(marker, rgb[0], rgb[1], rgb[2]);
    RwSetClumpState(marker, rwON);
    scene_views().render_all(context);
    return RwGetClumpTag(marker) - 100;
}

}  // namespace ko3d

#pragma once
// The collision replies to the host and the two tests the machine tools
// use: a ray cast down along the tool, and the colouring of machined faces.

#include <cstdint>
#include <string>

#include "sim3d/machines/cell_state.h"

namespace ko3d {

enum ImpactType : int { kImpactNone = 0, kImpactSetJoint = 1, kImpactViseOpen = 2, kImpactThird = 3 };

// "<word> <slot>" and the slot's 12 stored joint values, sent only in INIT
// state 1 (result 1). Otherwise nothing is sent: result 0 in state 2, else 1.
int SendImpact(SimWindowContext& context, int slot, int type);
std::string ImpactReplyText(SimWindowContext& context, int slot, int type);

// The window's probe camera (made on first use): 100 x 100 pixels, its near
// clip just past the 0.05 it is backed off behind a ray's start.
RwCamera ProbeCamera(SimWindowContext& context);
inline constexpr float kProbeBackOff = 0.05f;

// Looks straight down from toolPoint with the window's probe camera, as far
// as limits[1] (the limit height). 1 for a hit above the limit on anything
// but the parts 301..304; the stock (400, 401) sets *stockTouched and counts
// only when countStock is set.
short ImpactTestAlongTool(SimWindowContext& context, const RwV3d& toolPoint, const float limits[3], bool countStock,
                          std::int32_t* stockTouched);

// The first thing the probe camera meets looking down from a point, above
// a limit height: its height and the tag of its part.
struct ProbeHit {
    bool hit = false;
    float height = 0;
    std::int32_t tag = 0;
};
ProbeHit ProbeDown(SimWindowContext& context, const RwV3d& point, float limitHeight);
// What a probe's hit means for a machine tool, as ImpactTestAlongTool returns it.
short ToolHitCounts(const ProbeHit& hit, bool countStock, std::int32_t* stockTouched);

// How a stock polygon looks after cutting, from its normal and centre in the
// stock's own frame and the stock's top height.
enum class CutLook { unchanged, side, bottom, floor };
CutLook CutPolygonLook(const RwV3d& normal, const RwV3d& centre, float heightLimit);
// Colours one polygon of the stock by its look.
void MarkCutPolygon(RwPolygon polygon, float heightLimit);
void ApplyCutLook(RwPolygon polygon, CutLook look);

}  // namespace ko3d

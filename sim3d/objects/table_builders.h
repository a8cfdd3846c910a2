#pragma once
// Builders of the tables and devices that other builders call too.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The table under a slide base, when the record asks for one (digitalInput
// not 0); h is the slide's height.
void BuildSlideTable(SimWindowContext& context, RwClump slide, float h);

// Substitutes used when the profile or slide models are missing.
RwClump BuildSimpleTable(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildSimpleWeldTable(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildSimpleSlideBase(SimWindowContext& context, float x, float y, float z, float rotation);

// The lower shelf of a table is cut back at the front by this much.
float TableShelfCut(float width, float depth);

}  // namespace ko3d

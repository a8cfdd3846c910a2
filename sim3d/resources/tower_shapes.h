#pragma once
// The storage towers' models: a rail with the travelling mast, the turning
// lift head and its fork (the kinematics row's tagged links 1 to 6), and
// the racks whose bins, tagged 100 + place, are the places the line puts
// templates in.

#include "sim3d/render/rwl.h"

namespace ko3d::resources {

// A tower of `places` bins (36 or 72): places 1 to 36 on the +x side,
// 37 to 72 on the -x side, six columns along the rail and six levels.
RwClump StorageTowerModel(int places);

}  // namespace ko3d::resources

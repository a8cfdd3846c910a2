#pragma once
// Mirror image, scaling and coordinate rotation of a decoded block.

#include "Lib/Nolvex/turning/interp_records.h"

namespace nolvex::milling {

// At a G68 block: the rotated path starts where the tool stands.
void SetUpRotation(int plane);
// The plane's axis words of the block made increments along the rotated
// path; the arc's centre vector turned with them.
void RotateBlockPoint(turning::DecodedBlock& d);
// Mirror, then scaling, then rotation, as the modal state has them.
void ApplyBlockTransforms(turning::DecodedBlock& d);

}  // namespace nolvex::milling

#pragma once
// Chamfers (",C"), corner fillets (",R") and angle-defined lines (",A") of
// straight moves. Both resolvers execute the next block ahead and put the
// interpreter back afterwards.

#include "Lib/Nolvex/turning/interp_records.h"

namespace nolvex::turning {

// Gives the block the coordinate its angle defines: `kind` 1 when the block
// names one of X and Z, 2 when it names neither (the line then meets the
// next block's angle line). `start` is the block's start in millimetres.
// 0, or an error code.
int ResolveAngleMove(char* path, int kind, const double* start);

// Shortens the block by its chamfer or fillet and prepares the inserted move.
// -1 when the corner is straight (nothing to insert); 0 when it was set up;
// else an error code.
int ResolveCorner(char* path);

struct CornerShape {
    double currentEnd[kAxes];  // the shortened end of the current block
    double insertedEnd[kAxes];
    double arcCentre[3];
    int insertedKind;
};

// The corner between the current and the next move (increments in the
// plane's axes, program units) at corner point `e`; same results as
// ResolveCorner. `tolerance` is the arc tolerance.
int CornerGeometry(int currentMotion, int nextMotion, const double* current, const double* next, int kind, double size,
                   const double* e, int plane, double tolerance, CornerShape& shape);

// The start point (millimetres) of the block being executed: the node being
// captured inside a contour, else the program position.
const double* CornerStartPoint();

// The block after an inserted move: its incremental words lose what the
// inserted move already travelled.
void SettleAfterInsertedMove();
// Puts the inserted move into the modal state in place of a line; true when
// there was one to emit.
bool EmitInsertedMove();

}  // namespace nolvex::turning

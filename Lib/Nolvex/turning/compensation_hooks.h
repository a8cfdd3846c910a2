#pragma once
// Where the nose-radius compensation look-ahead joins the output stage. Until
// it is built a compensated block leaves its end point uncompensated.

namespace nolvex::turning {

// Handles a block under active compensation; true when it wrote the record
// and moved the machine position itself.
bool CompensateBlock(int slot);

}  // namespace nolvex::turning

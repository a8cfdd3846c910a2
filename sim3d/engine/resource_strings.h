#pragma once
// The control's string table, compiled in: the texts the view overlays
// label their values with, by resource id.

namespace ko3d {

inline constexpr int kResourceStringSize = 258;
// The text of a string resource in one shared buffer of 258 characters,
// valid until the next call; an unknown id leaves the buffer empty after the
// "Error Load String" box.
const char* LoadResString(int id);

}  // namespace ko3d

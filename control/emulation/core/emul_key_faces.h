#pragma once
// The faces of the emulated keys: for each key id its picture ids (normal,
// pressed, lit; 0 = none), its layout flags and soft-key column, and the
// label the painted face shows. Where a key sits in its pane is the
// emulation's own grid of places (the pane dialogs give only sizes).

#include <string>
#include <vector>

namespace emul {

struct KeyFace {
    int key = 0;
    int normal = 0, pressed = 0, lit = 0;
    int flags = 0;
    int column = 0;     // soft keys 1..7
    std::string label;  // lines separated by '\n'
};

// The face a key gets; `axes` decides the -A/+A keys (blank unless 4).
KeyFace key_face(int key, int axes);
// The keys of each pane in the order of their places.
const std::vector<int>& soft_keys();
const std::vector<int>& keypad_keys();
const std::vector<int>& panel_keys();

// The label a picture id stands for ("" for a blank face).
std::string face_label(int bitmap);
// Pictures of lit faces draw their lamp.
bool is_lit_face(int bitmap);

inline constexpr int kBlankFace = 403;
inline constexpr int kPlaceholder3D = 545;

}  // namespace emul

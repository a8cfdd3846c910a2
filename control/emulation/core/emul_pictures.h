#pragma once
// The pictures of the emulation's tool bars and grid cells by resource id:
// what each painted picture shows (a short label or an arrow) and whether
// it is the dimmed variant a disabled button shows. The windows paint them
// (control/emulation/ui/emul_picture.h); no outside images are used.

#include <string>

namespace emul {

enum class PictureShape { None, Label, ArrowLeft, ArrowRight, ArrowUp, ArrowDown };

struct PictureFace {
    PictureShape shape = PictureShape::None;
    std::string label;    // for PictureShape::Label
    bool dimmed = false;  // the picture of a disabled button
};

// The face of picture `id`; PictureShape::None for an id the emulation
// does not draw (0 among them).
PictureFace picture_face(int id);

}  // namespace emul

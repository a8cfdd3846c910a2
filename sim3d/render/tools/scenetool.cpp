// scenetool: looks into a .RWX model with the scene library.
//   scenetool info MODEL.RWX             the part tree with tags and counts
//   scenetool pick MODEL.RWX X Y [W H]   what lies under a pixel of the view
//   scenetool render MODEL.RWX OUT.PNG [W H]  the view as a picture
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/profile/text_convert.h"
#include "sim3d/render/rwl.h"
#include "sim3d/render/tools/default_view.h"
#include "sim3d/render/tools/pick_report.h"
#include "sim3d/render/tools/scene_summary.h"

namespace {

constexpr int kDefaultWidth = 640, kDefaultHeight = 480;

void usage(std::ostream& out) {
    out << "usage: scenetool info MODEL.RWX\n"
           "       scenetool pick MODEL.RWX X Y [W H]\n"
           "       scenetool render MODEL.RWX OUT.PNG [W H]\n"
           "\n"
           "info    prints the model's part tree: each clump's tag and its own vertex and\n"
           "        polygon counts, then the totals.\n"
           "pick    prints the pick record at pixel X, Y (from the top left) of a W x H\n"
           "        picture (default 640 x 480) of the default view.\n"
           "render  writes the default view as a PNG; it needs a display with OpenGL 3.3\n"
           "        (run it under xvfb-run on a machine without one).\n"
           "\n"
           "The default view looks at the centre of the model's box from 30 degrees above\n"
           "it and 30 degrees round from the +z side, with a view window of 0.6 on the\n"
           "narrower side and far enough away for the whole model to fit; pick and render\n"
           "use the same view, so a pick names what the picture shows at that pixel.\n"
           "Two lights as in a scene: directions (0.5, 0.6, 0.3) and (-0.5, -0.6, -0.3).\n"
           "Models and textures are looked up in the model's folder.\n";
}

// The size is all or nothing: the command line must end at index at, which keeps the defaults, or
// exactly two arguments later. For pick at is 5, so argc 5 means 640 x 480, argc 7 reads argv[5]
// and argv[6], and argc 6 is refused.
bool readSize(int argc, char** argv, int at, int* width, int* height) {
    *width = kDefaultWidth;
    *height = kDefaultHeight;
    if (argc == at) return true;
    if (argc != at + 2) return false;
    *width = std::atoi(argv[at]);
    *height = std::atoi(argv[at + 1]);
    // atoi gives 0 for text that is no number, so such a size is refused here as well.
    return *width > 0 && *height > 0 && *width <= 16384 && *height <= 16384;
}

// Reads the model with its own folder on the search path, for its includes
// and textures.
RwClump readModel(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    // A bare name such as a.rwx gives ".", and dir/a.rwx gives "dir". The string made by substr
    // lives until the end of this statement, so its pointer holds during the call but not after
    // it.
    RwSetShapePath(slash == std::string::npos ? "." : file.substr(0, slash).c_str(), 2);
    const RwClump model = RwReadShape(file.c_str());
    if (!model) std::cerr << "scenetool: cannot read the model " << file << " (see the log)\n";
    return model;
}

RwScene sceneOf(RwClump model) {
    const RwScene scene = RwCreateScene();
    RwAddClumpToScene(scene, model);
    // The sign turns the whole direction round, so the two lights shine in exactly opposite
    // directions.
    for (const float sign : {1.0f, -1.0f}) {
        const RwLight light = RwCreateLight(rwDIRECTIONAL, 0.5f * sign, 0.6f * sign, 0.3f * sign, 1.0f);
        RwAddLightToScene(scene, light);
    }
    return scene;
}

// Reads and prints without drawing, so NullDevice is enough. The early returns leave the closing
// to main, which calls RwClose after the command.
int info(const char* file) {
    if (!RwOpen("NullDevice")) return 1;
    const RwClump model = readModel(file);
    if (!model) return 1;
    scenetool::printTree(std::cout, model);
    return 0;
}

// Picking is worked out on the CPU, so this needs no display either. The camera is made for the
// same width and height that x and y refer to; with another size the same pixel would mean another
// ray.
int pick(const char* file, int x, int y, int width, int height) {
    if (!RwOpen("NullDevice")) return 1;
    const RwClump model = readModel(file);
    if (!model) return 1;
    const RwScene scene = sceneOf(model);
    const RwCamera camera = scenetool::makeDefaultCamera(model, width, height);
    if (!camera) {
        std::cerr << "scenetool: the model has no vertices to look at\n";
        return 1;
    }
    // A point with nothing under it is still a successful pick and gives exit code 0.
    return scenetool::printPick(std::cout, scene, camera, x, y) ? 0 : 1;
}

// One of these variables holding non-empty text is taken as a sign of a display; RwOpen still
// decides whether there is a usable context. It is asked before the QGuiApplication is built,
// because Qt ends the process when it finds no platform to run on.
bool haveDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

int render(int argc, char** argv, const char* file, const char* out, int width, int height) {
    if (!haveDisplay()) {
        std::cerr << "scenetool: render needs a display with OpenGL (none here); run it under xvfb-run\n";
        return 1;
    }
    QGuiApplication app(argc, argv);
    // Has to follow the QGuiApplication: on Unix its constructor adopts the locale of the
    // environment, under which C number parsing may expect a decimal comma.
    platform::keep_c_text_rules();
    // The renderer's context goes before the application that made it.
    struct CloseFirst {
        // Locals are destroyed in reverse order, so being declared after app makes this run first,
        // on each return below. main calls RwClose once more afterwards, so that call must bear a
        // library already closed.
        ~CloseFirst() { RwClose(); }
    } closeFirst;
    if (!RwOpen("MSWindows")) {
        std::cerr << "scenetool: no OpenGL 3.3 context on this display; run it under xvfb-run\n";
        return 1;
    }
    const RwClump model = readModel(file);
    if (!model) return 1;
    const RwScene scene = sceneOf(model);
    const RwCamera camera = scenetool::makeDefaultCamera(model, width, height);
    if (!camera) {
        std::cerr << "scenetool: the model has no vertices to look at\n";
        return 1;
    }
    // The chain fixes the order and stops at the first failure: clearing and rendering are refused
    // with rwBADSTATE unless an update is open on the camera.
    const bool drawn = RwBeginCameraUpdate(camera, nullptr) && RwClearCameraViewport(camera) && RwRenderScene(scene) &&
                       RwEndCameraUpdate(camera);
    const QImage picture = RwGetCameraImage(camera);
    if (!drawn || picture.isNull()) {
        std::cerr << "scenetool: the picture could not be drawn\n";
        return 1;
    }
    // The format is named, so it does not depend on the extension of the file. The path comes from
    // the command line in the local 8-bit encoding, hence the conversion.
    if (!picture.save(QString::fromLocal8Bit(out), "PNG")) {
        std::cerr << "scenetool: cannot write " << out << "\n";
        return 1;
    }
    std::cout << "wrote " << out << " (" << width << " x " << height << ")\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        usage(std::cout);
        return 0;
    }
    int width = 0, height = 0;
    // 2 is the exit code for wrong usage and stays when no branch below accepts the arguments; the
    // commands themselves return 0 or 1.
    int result = 2;
    if (argc == 3 && !std::strcmp(argv[1], "info")) {
        result = info(argv[2]);
    } else if (argc >= 5 && !std::strcmp(argv[1], "pick") && readSize(argc, argv, 5, &width, &height)) {
        result = pick(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), width, height);
    } else if (argc >= 4 && !std::strcmp(argv[1], "render") && readSize(argc, argv, 4, &width, &height)) {
        result = render(argc, argv, argv[2], argv[3], width, height);
    } else {
        usage(std::cerr);
    }
    // Reached after each command, also when its RwOpen failed, and after wrong usage, when nothing
    // was opened.
    RwClose();
    return result;
}

// turnkit: the lathe tool library from the command line, through the
// server's objects as the lathe edition reaches them.
//
//   turnkit list FILE                 every tool of a Tools.INI with its description
//   turnkit describe FILE N [--metric] one tool's description
//   turnkit points FILE N             one tool's outline points (x y per line)
//   turnkit draw FILE FOLDER [SIZE]   each defined tool as FOLDER/ToolNN.png
//   turnkit samples FOLDER [SIZE]     one tool of every type as FOLDER/<type>.png

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Turnkit/turnkit_api.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/profile/text_convert.h"

namespace {

using namespace platform::com;
using Dispatch = std::shared_ptr<IDispatch>;

// Goes to standard error, so output piped from a command never contains it. The returned 2 becomes
// the exit status and stays distinct from the 1 of a failed run.
int usage() {
    std::fputs(
        "usage: turnkit list FILE\n"
        "       turnkit describe FILE N [--metric]\n"
        "       turnkit points FILE N\n"
        "       turnkit draw FILE FOLDER [SIZE]\n"
        "       turnkit samples FOLDER [SIZE]\n",
        stderr);
    return 2;
}

// Ends the program when the class cannot be created, so callers use the result without a check.
// std::exit does not unwind the stack: local objects of the callers are not destroyed.
Dispatch create(const char* prog_id) {
    Dispatch object;
    if (failed(create_instance(prog_id, &object))) {
        std::fprintf(stderr, "turnkit: cannot create %s (is Turnkit registered beside the program?)\n", prog_id);
        std::exit(1);
    }
    return object;
}

// The library of `file`; `read` says whether the file was there to read and
// read whole (a missing file gives a library of undefined tools).
Dispatch open_library(const std::string& file, bool* read = nullptr) {
    std::error_code ec;
    // A directory can sometimes be opened as a stream, so the file type is tested first. The
    // error_code form reports a missing path as false and does not throw.
    const bool readable = std::filesystem::is_regular_file(file, ec) && std::ifstream(file).good();
    if (!readable) std::fprintf(stderr, "turnkit: %s cannot be read; every tool reads undefined\n", file.c_str());
    Dispatch library = create("TurnkitLibrary.TurnkitLibrary");
    // Anything but S_OK, even another success code, counts as not read whole. The library is
    // returned in either case, and the caller decides through `read` whether that matters.
    const bool whole = call(*library, "ReadLibrary", {file}) == S_OK;
    if (!whole) std::fprintf(stderr, "turnkit: %s could not be read whole\n", file.c_str());
    if (read) *read = readable && whole;
    return library;
}

// Collects the tools in library order. A failed LibrarySize reads as 0 and gives an empty list,
// and a tool that cannot be fetched is left out, so a position in the result is not a tool number;
// callers ask each tool for its ToolNumber.
std::vector<Dispatch> tools_of(IDispatch& library) {
    Variant size;
    get_property(library, "LibrarySize", &size);
    std::vector<Dispatch> tools;
    for (std::int16_t n = 0; n < size.as<std::int16_t>().value_or(0); ++n) {
        Variant tool;
        Dispatch object;
        if (call(library, "GetTool", {n}, &tool) == S_OK && to_dispatch(tool, object) == S_OK) tools.push_back(object);
    }
    return tools;
}

// Fetches one tool by the number typed on the command line, or ends the program with status 1, so
// callers can dereference the result at once.
Dispatch tool_number(IDispatch& library, const char* text) {
    Variant tool;
    Dispatch object;
    if (call(library, "GetTool", {static_cast<std::int16_t>(std::atoi(text))}, &tool) != S_OK ||
        to_dispatch(tool, object) != S_OK) {
        std::fprintf(stderr, "turnkit: no tool %s in the library\n", text);
        std::exit(1);
    }
    return object;
}

// A property that fails or holds no string gives an empty text; the failure itself is not
// reported.
std::string text_of(IDispatch& object, const char* name, std::initializer_list<Variant> args = {}) {
    Variant value;
    get_property(object, name, &value, args);
    return value.as<std::string>().value_or("");
}

// The first line stays as it is because it follows "Tool NN: " in the listing. The search resumes
// one past each newline, so "a\nb" becomes "a\n    b" and no newline is handled twice.
std::string indented(std::string text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        text.insert(at + 1, "    ");
    return text;
}

// A library that could not be read is not listed: its undefined tools are
// not the file's.
int list(const std::string& file) {
    bool read = false;
    const Dispatch library = open_library(file, &read);
    if (!read) return 1;
    for (const Dispatch& tool : tools_of(*library)) {
        Variant number;
        get_property(*tool, "ToolNumber", &number);
        std::printf("Tool %02d: %s\n", number.as<int>().value_or(-1),
                    indented(text_of(*tool, "Description", {std::int32_t(0)})).c_str());
    }
    return 0;
}

int describe(const std::string& file, const char* number, bool metric) {
    const Dispatch library = open_library(file);
    // The flag travels as a 32-bit 1 or 0: nonzero asks for millimetres, while list passes 0.
    std::printf("%s\n", text_of(*tool_number(*library, number), "Description", {std::int32_t(metric)}).c_str());
    return 0;
}

int points(const std::string& file, const char* number) {
    const Dispatch library = open_library(file);
    const Dispatch tool = tool_number(*library, number);
    Variant id, count;
    // The call fills both variants by reference. Its result is not tested: without a usable id the
    // lookup below asks for 0, and a null array is what signals failure.
    call(*tool, "CreateToolPoints", {Variant::ref(id), Variant::ref(count)});
    std::int32_t n = 0;
    const double* xy = TurnkitPoints(id.as<std::int32_t>().value_or(0), &n);
    if (!xy) {
        std::fprintf(stderr, "turnkit: tool %s has no outline\n", number);
        return 1;
    }
    // The array holds n pairs, x at 2i and y at 2i + 1. It is read before FreeToolPoints gives the
    // id back.
    for (std::int32_t i = 0; i < n; ++i) std::printf("%.6f %.6f\n", xy[2 * i], xy[2 * i + 1]);
    call(*tool, "FreeToolPoints", {id});
    return 0;
}

// Draws one tool into an in-memory picture and saves it. DrawTool knows its target only by a
// window number, so the image is registered under one first; `size` must fit the 16-bit edges it
// takes.
bool draw_to(IDispatch& tool, const std::filesystem::path& png, int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const std::int32_t window = TurnkitRegisterImage(&image);
    const auto edge = static_cast<std::int16_t>(size);
    const HRESULT hr = call(tool, "DrawTool", {window, std::int16_t(0), std::int16_t(0), edge, edge, 1.0});
    // Released before the result is looked at, so that success and failure alike drop the
    // registration while the image still exists.
    TurnkitReleaseTarget(window);
    if (hr != S_OK || !image.save(QString::fromStdString(png.string()), "PNG")) {
        std::fprintf(stderr, "turnkit: cannot write %s\n", png.c_str());
        return false;
    }
    std::printf("%s\n", png.c_str());
    return true;
}

// The pictures' folder, made when missing; false, said why, when it cannot be.
bool make_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    // Missing parents are made too, and a folder that already exists is no error. With the
    // error_code a failure comes back as a value, not as an exception that would end the program.
    std::filesystem::create_directories(folder, ec);
    if (!ec) return true;
    std::fprintf(stderr, "turnkit: cannot make the folder %s (%s)\n", folder.c_str(), ec.message().c_str());
    return false;
}

int draw(const std::string& file, const std::filesystem::path& folder, int size) {
    const Dispatch library = open_library(file);
    if (!make_folder(folder)) return 1;
    bool ok = true;
    for (const Dispatch& tool : tools_of(*library)) {
        Variant valid, number;
        get_property(*tool, "Valid", &valid);
        get_property(*tool, "ToolNumber", &number);
        // Undefined slots get no picture; a Valid property that cannot be read counts as
        // undefined.
        if (valid.as<int>().value_or(0) == 0) continue;
        char name[32];
        std::snprintf(name, sizeof name, "Tool%02d.png", number.as<int>().value_or(0));
        // draw_to stands on the left so that it runs even after an earlier failure; with `ok`
        // first, && would skip the remaining pictures.
        ok = draw_to(*tool, folder / name, size) && ok;
    }
    return ok ? 0 : 1;
}

int samples(const std::filesystem::path& folder, int size) {
    if (!make_folder(folder)) return 1;
    // One picture's recipe: the arguments of DefineTool, then the method that sets the dimensions,
    // null for the undefined tool. The lists refer to arrays that live as long as kSamples, so a
    // Sample must not be kept beyond it.
    struct Sample {
        const char* file;
        std::int16_t type, orientation;
        std::int32_t right_to_left;
        const char* define;
        std::initializer_list<Variant> dimensions;
    };
    const Sample kSamples[] = {
        {"diamond.png", 1, 0, 1, "DefineDiamond", {0.03125, 55.0}},
        {"triangle.png", 2, 0, 1, "DefineTriangle", {0.03125, 30.0, 30.0}},
        {"button.png", 3, 0, 1, "DefineButton", {0.125}},
        {"grooving.png", 4, 0, 0, "DefineGroove", {0.015, 0.125}},
        {"thread.png", 5, 0, 1, "DefineThread", {0.125}},
        {"trace.png", 6, 0, 1, "DefineTrace", {}},
        {"inside_triangle.png", 2, 1, 1, "DefineTriangle", {0.03125, 30.0, 30.0}},
        {"facing_diamond.png", 1, 2, 1, "DefineDiamond", {0.03125, 80.0}},
        {"undefined.png", 0, 0, 0, nullptr, {}},
    };
    bool ok = true;
    for (const Sample& s : kSamples) {
        const Dispatch tool = create("Turnkit.Turnkit");
        // The type, orientation and cut direction are set before the dimensions. The file name
        // doubles as the tool's name.
        call(*tool, "DefineTool",
             {s.type, "HSS", s.file, std::int16_t(1), std::int16_t(1), s.orientation, s.right_to_left});
        if (s.define) call(*tool, s.define, s.dimensions);
        ok = draw_to(*tool, folder / s.file, size) && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    // Pictures are drawn off screen; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Comes after the application object because Qt on Unix adopts the user's locale when it
    // starts, which would bring back decimal commas.
    platform::keep_c_text_rules();
    const std::string command = argv[1];
    // SIZE is the third argument of samples and the fourth of draw. When absent it is 200; smaller
    // values and text that is no number, read as 0, become 16. Other commands compute it without
    // using it.
    const int size = [&](int at) {
        return argc > at ? std::max(std::atoi(argv[at]), 16) : 200;
    }(command == "samples" ? 3 : 4);
    if (command == "list") return list(argv[2]);
    if (command == "describe" && argc >= 4)
        return describe(argv[2], argv[3], argc > 4 && std::string(argv[4]) == "--metric");
    if (command == "points" && argc >= 4) return points(argv[2], argv[3]);
    if (command == "draw" && argc >= 4) return draw(argv[2], argv[3], size);
    if (command == "samples") return samples(argv[2], size);
    return usage();
}

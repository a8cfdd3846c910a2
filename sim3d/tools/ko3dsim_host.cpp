// ko3dsim-host [--window] [--mode N] [SCENE]: hosts the 3D control by its
// class id, reads text commands and "call <method> args" lines on standard
// input and prints the replies, posted messages and message boxes the
// control gives its host. The words "machine", "vise", "stock", "tool" and
// "workpiece" do the control program's share of a CNC machine
// (host_machine.h). Offscreen on "NullDevice" unless --window shows the
// render window.
// ko3dsim-host --send CLASS PID TEXT: sends TEXT as a command to the render
// window of that class in process PID (0: any), as another program does.
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "platform/com/class_registry.h"
#include "platform/files/files.h"
#include "platform/profile/text_convert.h"
#include "sim3d/control/remote_copy_data.h"
#include "sim3d/control/ko3dsim_interfaces.h"
#include "sim3d/tools/host_commands.h"
#include "sim3d/tools/host_machine.h"
#include "sim3d/tools/host_window.h"

namespace {

struct Options {
    bool window = false;
    int mode = 0;  // 0: the scene's kind names it
    std::string scene;
};

// The mode a scene opens in: a production line simulates in mode 3, an
// object list is set up in mode 2, a cell (or a script, or nothing) in mode 4.
int mode_of_scene(const std::string& scene) {
    std::string extension = scene.size() >= 4 ? scene.substr(scene.size() - 4) : std::string();
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension == ".O2B") return 3;
    if (extension == ".3DO") return 2;
    return 4;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--window") {
            options.window = true;
        } else if (arg == "--mode" && i + 1 < argc) {
            options.mode = std::atoi(argv[++i]);
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            options.scene = arg;
        }
    }
    return true;
}

// The scene a user names is found from the current folder: the control
// looks for a bare name in the program's folder, as its callers mean it,
// and would open an empty scene there (and later save into that folder).
// The path as spelled on disk; none when no such file can be read.
std::optional<std::string> user_scene(const std::string& scene) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(scene, error);
    if (error) return std::nullopt;
    const auto found = platform::find_path_nocase(absolute);
    if (!found || !std::filesystem::is_regular_file(*found, error) || !std::ifstream(*found)) return std::nullopt;
    return found->string();
}

// A scene was opened when the control gave its window's number.
bool opened(const std::string& result) { return result.rfind("result: ", 0) == 0 && result != "result: 0"; }

int print_box(const ko3d::SimMessageBox& box) {
    std::string text = box.text;
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    std::printf("box: %s: %s\n", box.caption.c_str(), text.c_str());
    std::fflush(stdout);
    return 1;
}

}  // namespace

int send_to_window(char** argv) {
    static int argumentCount = 1;  // Qt keeps a reference
    QCoreApplication app(argumentCount, argv);
    platform::keep_c_text_rules();
    const std::string text = argv[4];
    const bool sent = ko3d::send_remote_copy_data(argv[2], ko3d::COPYDATA_SIM_COMMAND, text, std::atol(argv[3]));
    if (!sent) std::fprintf(stderr, "ko3dsim-host: no render window %s answers\n", argv[2]);
    return sent ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--send") == 0) return send_to_window(argv);
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: ko3dsim-host [--window] [--mode N] [SCENE]\n       ko3dsim-host --send CLASS PID TEXT\n");
        return 2;
    }
    if (!options.scene.empty()) {
        const auto scene = user_scene(options.scene);
        if (!scene) {
            std::fprintf(stderr, "ko3dsim-host: the scene %s cannot be opened\n", options.scene.c_str());
            return 1;
        }
        options.scene = *scene;
    }
    if (options.mode == 0) options.mode = mode_of_scene(options.scene);
    if (!options.window && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    platform::keep_c_text_rules();

    std::shared_ptr<platform::com::IDispatch> control;
    if (platform::com::failed(platform::com::create_instance(std::string(ko3d::kClsidKo3DSimCtrl), &control)) ||
        !control) {
        std::fprintf(stderr, "ko3dsim-host: the 3D control %s is not registered\n", ko3d::kClsidKo3DSimCtrl);
        return 1;
    }
    auto embedding = platform::com::query<ko3d::IKo3DSimEmbedding>(control);
    embedding->SetMessageBoxHandler(print_box);
    if (!options.window) embedding->SetDevices({"NullDevice"});

    ko3d::host::HostWindow host(stdout);
    host.setWindowTitle(QStringLiteral("ko3dsim-host"));
    host.resize(800, 600);
    embedding->InPlaceActivate(&host);
    if (options.window) host.show();
    const std::string openResult = ko3d::host::RunHostLine(
        *control, "call Open3D " + std::to_string(options.mode) + " \"" + options.scene + "\" 0");
    std::printf("%s\n", openResult.c_str());
    if (!options.scene.empty() && !opened(openResult)) {
        std::fprintf(stderr, "ko3dsim-host: the 3D control did not open the scene %s\n", options.scene.c_str());
        control.reset();
        return 1;
    }
    if (QWidget* render = embedding->RenderWindow()) {
        std::printf("window: %s\n", render->property("ko3d.windowClass").toString().toStdString().c_str());
    }
    std::fflush(stdout);

    // Standard input is read as it comes, so the control's timer runs between lines.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    ko3d::host::HostMachine machine;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            if (!options.window) app.quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            std::string printed;
            if (!ko3d::host::RunMachineLine(*control, machine, line, printed))
                printed = ko3d::host::RunHostLine(*control, line);
            if (!printed.empty()) std::printf("%s\n", printed.c_str());
            std::fflush(stdout);
        }
    });
    const int result = app.exec();
    control.reset();
    return result;
}

#pragma once
// A throw-away installation of the control program for the application
// tests: program folder with Mivo.INI and the language files, the master
// copy of the sample mill, a home with documents and data folders, its own
// runtime folder (instance lock and socket) and registry, a manual clock and
// a recording message presenter. Each test starts the application object
// on it as the program would.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "control/panels/frame/frame_art.h"
#include "control/frame/app_environment.h"
#include "control/frame/main_frame.h"
#include "control/panels/frame/frame_client.h"
#include "control/frame/wvdr32_app.h"
#include "control/verify/machine3d/ui/cnc3d_frame.h"
#include "control/services/folders/user_folders.h"
#include "control/services/language/language_file.h"
#include "control/services/tests/test_files.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/sync/app_exit.h"
#include "platform/time/clock.h"
#include "ui/controls/control_id.h"

namespace app_test {

namespace fs = std::filesystem;

using shell::testing::read_text;
using shell::testing::write_text;

inline constexpr const char* kTitle = "Brennic for Corvane CNC";
inline constexpr const char* kMotionTitle = "Skarvel for Corvane CNC";
// The sample installation has the emulated control: its product title, by
// which the data folders are named, says so.
inline constexpr const char* kEmulationSuffix = " & Fanuc emulator";

// The product title the installation's Mivo.INI gives.
inline std::string installation_title(const std::string& mivoIni) {
    // Settings at the start of a line: the comments name them too.
    auto set = [&](const char* line) { return ("\n" + mivoIni).find(std::string("\n") + line) != std::string::npos; };
    const bool motion = set("Program=1");
    const bool fanuc = set("Fanuc=1");
    return std::string(motion ? kMotionTitle : kTitle) + (fanuc ? kEmulationSuffix : "");
}

// Clicks OK of the next modal dialog from inside its event loop; a dialog
// still open after two seconds is rejected, so that no test hangs.
inline void confirm_next_dialog() {
    auto* timer = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog) {
            if (auto* ok = ui::find_control_as<QAbstractButton>(dialog, 1))
                ok->click();
            else
                dialog->reject();
        }
        if (dialog || (*waited += 10) > 2000) timer->deleteLater();
    });
    timer->start(10);
}

// The client's windows other than the 3D machine window, which the 3D
// edition opens at start: the program windows.
inline QList<QMdiSubWindow*> program_windows(CMainFrame* frame) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : frame->Client()->subWindowList())
        if (!dynamic_cast<machine3d::CCNC3DFrame*>(w)) windows.push_back(w);
    return windows;
}

class AppInstallation : public ::testing::Test {
protected:
    void SetUp() override {
        previousFolder_ = fs::current_path();
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        previousRuntime_ = runtime ? runtime : "";
        fs::create_directories(root / "run");
        fs::permissions(root / "run", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        platform::set_registry_folder(platform::RegistryRoot::CurrentUser, root / "registry");
        platform::set_registry_folder(platform::RegistryRoot::LocalMachine, root / "registry-machine");
        platform::profile_cache_clear();
        panels::register_frame_bitmaps();

        const fs::path data = MIVO_DATA_DIR;
        fs::create_directories(Program());
        for (const char* name : {"Mivo.INI", "Language.INI", "MIVO.ENG"}) fs::copy_file(data / name, Program() / name);
        title_ = installation_title(read_text(Program() / "Mivo.INI"));
        shell::write_install_stamp(Program().string(), std::time(nullptr) - 60);
        fs::create_directories(MasterData());
        fs::copy(data / "+SimMill3", MasterData() / "+SimMill3", fs::copy_options::recursive);
    }

    void TearDown() override {
        for (auto& app : apps_) app.reset();
        platform::app_exit_event().reset();
        // A closed frame asks the (here absent) main loop to end, which
        // would end every later dialog's loop at once: one short loop takes
        // that request.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        reset_kernel_services();
        shell::reset_language();
        app_settings().SetLayerPaths("", "");
        platform::set_registry_folder(platform::RegistryRoot::CurrentUser, {});
        platform::set_registry_folder(platform::RegistryRoot::LocalMachine, {});
        if (previousRuntime_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", previousRuntime_.c_str(), 1);
        std::error_code ignored;
        fs::current_path(previousFolder_, ignored);
        platform::profile_cache_clear();
    }

public:
    fs::path Program() const { return root / "inst/bin"; }
    fs::path MasterData() const { return root / "inst/share/Corvane" / title_ / "AppData"; }
    fs::path DataFolder() const { return root / "home/data/Corvane" / title_; }

    // The installation becomes that of the edition with the 3D machine
    // (which runs programs on the simulated machine); before the first start.
    void UseMotionEdition() { UseEdition("Program=0", "Program=1"); }
    // The base edition, without the 3D machine (the sample is the 3D one).
    void UseBaseEdition() { UseEdition("Program=1", "Program=0"); }
    void UseEdition(const char* from, const char* to) {
        std::string ini = read_text(Program() / "Mivo.INI");
        // The sample installation may be that edition already.
        if (const std::size_t at = ini.find(std::string("\n") + from); at != std::string::npos)
            ini.replace(at + 1, std::strlen(from), to);
        write_text(Program() / "Mivo.INI", ini);
        title_ = installation_title(ini);
        fs::create_directories(MasterData());
        fs::copy(fs::path(MIVO_DATA_DIR) / "+SimMill3", MasterData() / "+SimMill3",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    fs::path ConfigFolder() const { return DataFolder() / "+SimMill3/#SIM0001"; }
    fs::path MasterModelDat() const { return MasterData() / "+SimMill3/Model.dat"; }

protected:
    AppEnvironment Environment(std::vector<std::string> arguments = {"-OFFLINE"}) {
        AppEnvironment env;
        env.programFolder = Program().string() + "/";
        env.arguments = std::move(arguments);
        env.systemFolders.documents = (root / "home/Documents").string();
        env.systemFolders.app_data = (root / "home/data").string();
        env.systemFolders.common_documents = (root / "srv").string();
        env.systemFolders.common_app_data = (root / "var/lib").string();
        env.systemFolders.common_files = (root / "inst/share").string();
        env.qtMessageBoxes = false;
        env.showSplash = false;
        env.showTips = false;
        env.machineChooser = machineChooser;
        env.automationServer = false;
        env.askControllerInit = [this](QWidget*) {
            ++controllerPrompts;
            if (controllerAnswers.empty()) return 2;  // Exit
            const int answer = controllerAnswers.front();
            controllerAnswers.pop_front();
            return answer;
        };
        return env;
    }

    CWVDR32App& NewApp(std::vector<std::string> arguments = {"-OFFLINE"}) {
        return NewAppIn(Environment(std::move(arguments)));
    }
    // The same in a given environment (another edition's program name).
    CWVDR32App& NewAppIn(AppEnvironment environment) {
        apps_.push_back(std::make_unique<CWVDR32App>(std::move(environment)));
        apps_.back()->InitApplication();
        return *apps_.back();
    }

    // Ends the application objects made so far, as their processes would end.
    void DestroyApps() { apps_.clear(); }

    // Starts the application; fails the test when start-up ends.
    CWVDR32App& StartedApp(std::vector<std::string> arguments = {"-OFFLINE"}) {
        CWVDR32App& app = NewApp(std::move(arguments));
        EXPECT_EQ(app.InitInstance(), 1) << LastMessage();
        return app;
    }

    std::string LastMessage() const { return presenter.shown.empty() ? "" : presenter.shown.back().text; }
    bool Shown(const std::string& text) const {
        for (const auto& m : presenter.shown)
            if (m.text == text) return true;
        return false;
    }
    // Today's program log of the data folder.
    std::string LogText() const {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(DataFolder(), ec))
            if (entry.path().filename().string().rfind("Control.Logs.", 0) == 0) return read_text(entry.path());
        return {};
    }
    std::string Setting(const fs::path& file, const char* section, const char* key) {
        platform::profile_cache_clear();
        return platform::get_private_profile_string(section, key, "<none>", file);
    }

    shell::testing::TempDir root;
    shell::testing::RecordingPresenter presenter;
    platform::ManualClock manualClock{1000, true};
    platform::ScopedClock scopedClock{manualClock};
    std::deque<int> controllerAnswers;
    // The operator's choice in Choose Machine; none: the program's own dialog.
    shell::MachineChooser* machineChooser = nullptr;
    int controllerPrompts = 0;

private:
    std::vector<std::unique_ptr<CWVDR32App>> apps_;
    std::string title_ = kTitle;
    fs::path previousFolder_;
    std::string previousRuntime_;
};

}  // namespace app_test

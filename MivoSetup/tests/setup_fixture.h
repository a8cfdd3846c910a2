/*
 * Builds a complete installation for each test and runs the real start-up on it, with callbacks in
 * place of the sheet and the mouse state. SetUp creates the folders and fills `environment`, but
 * starts nothing: a test first adds samples and records the active one, then calls Start. The
 * sheet callback counts its calls, keeps the requested page and hands the application to onSheet.
 * The runtime folder variable, the language and the profile cache belong to the whole process, so
 * TearDown resets them for the next test.
 */
#pragma once
// An installation of the utility in a temporary folder: a program folder
// with Mivo.INI, the common data folder holding copies of the sample
// configurations, and the runtime folder of the single-instance lock.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "MivoSetup/app/setup_app.h"
#include "control/services/common/string_table.h"
#include "control/services/language/language_file.h"
#include "control/services/machine/multi_machine_mgr.h"
#include "control/services/testing/recording_presenter.h"
#include "control/services/tests/test_files.h"
#include "platform/profile/profile.h"

namespace setup::testing {

namespace fs = std::filesystem;

// Answers the chooser with a fixed index (nullopt: Cancel) and counts its calls.
class ScriptedChooser : public shell::MachineChooser {
public:
    // Unless a test changes it, the first machine of the list is chosen.
    std::optional<size_t> answer = 0;
    int calls = 0;
    size_t preselected = 0;
    std::optional<size_t> choose(const std::vector<shell::MachineIdent>& list, size_t selected,
                                 const std::string&) override {
        ++calls;
        preselected = selected;
        return answer;
    }
};

class SetupFixture : public ::testing::Test {
protected:
    static constexpr const char* kTitle = "Brennic for Corvane CNC";

    void SetUp() override {
        const char* runtime = ::getenv("XDG_RUNTIME_DIR");
        // Copied at once, since the pointer from getenv need not survive the setenv below. An
        // unset variable leaves the optional empty, so TearDown can unset it again rather than set
        // it to an empty text.
        if (runtime) saved_runtime_ = runtime;
        // The lock of this test's own installation, apart from every other program's.
        ::setenv("XDG_RUNTIME_DIR", root.path().c_str(), 1);
        program = root.folder() + "bin/";
        // Ends in a slash, as `program` does, because the tests append file names directly.
        data = root.folder() + "common/Corvane/" + kTitle + "/";
        fs::create_directories(program);
        fs::create_directories(root.folder() + "docs/Corvane/" + kTitle);
        fs::create_directories(data);
        WriteMivoIni("[General]\r\nAllUsers=1\r\n");
        environment.programFolder = program;
        environment.systemFolders.common_app_data = root.folder() + "common";
        environment.systemFolders.common_documents = root.folder() + "docs";
        environment.chooser = &chooser;
        // The callbacks read the members when they are called, so a test can still change
        // both_buttons or onSheet after SetUp.
        environment.bothMouseButtonsDown = [this] { return both_buttons; };
        environment.runSheet = [this](CTARKSetupApp& app, int page) {
            ++sheets;
            start_page = page;
            // Runs inside InitInstance, which lets a test act on the application at the point
            // where the sheet would be open.
            if (onSheet) onSheet(app);
        };
    }

    void TearDown() override {
        if (saved_runtime_)
            ::setenv("XDG_RUNTIME_DIR", saved_runtime_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        shell::reset_language();
        platform::profile_cache_clear();
    }

    void WriteMivoIni(const std::string& text) {
        shell::testing::write_text(program + "Mivo.INI", text);
        // The file was written without going through the profile functions, so cached contents
        // would be out of date.
        platform::profile_cache_clear();
    }

    // Copies a sample configuration of data/ ("SimMill3", "SIM0001").
    std::string AddSample(const std::string& model, const std::string& serial) {
        // MIVO_SOURCE_DIR must be set and name the folder that holds data/.
        const fs::path source = fs::path(::getenv("MIVO_SOURCE_DIR")) / "data" / ("+" + model);
        const fs::path model_folder = fs::path(data) / ("+" + model);
        fs::create_directories(model_folder);
        // Configurations of one model share these two files, so adding a second one overwrites
        // them.
        for (const char* file : {"Model.dat", "MachineDefaults.ini"})
            fs::copy_file(source / file, model_folder / file, fs::copy_options::overwrite_existing);
        // Nothing is overwritten here: adding the same serial twice throws unless its folder was
        // removed in between.
        fs::copy(source / ("#" + serial), model_folder / ("#" + serial), fs::copy_options::recursive);
        return (model_folder / ("#" + serial)).string() + "/";
    }

    // Replaces App.ini as a whole, so other sections written earlier are lost.
    void RecordActive(const std::string& model, const std::string& serial) {
        shell::testing::write_text(data + "App.ini",
                                   "[Settings]\r\nActiveModel=" + model + "\r\nActiveConfig=" + serial + "\r\n");
        platform::profile_cache_clear();
    }

    // Runs the start-up; true when it reached the sheet.
    bool Start(std::vector<std::string> arguments = {}) {
        environment.arguments = std::move(arguments);
        // A second Start destroys the previous application before it builds the new one.
        app.emplace(environment);
        app->InitInstance();
        return sheets > 0;
    }

    std::string Message(unsigned id) { return shell::res_string_raw(id); }

    shell::testing::TempDir root;
    std::string program, data;
    ScriptedChooser chooser;
    bool both_buttons = false;
    int sheets = 0;
    // Stays at -1 until a sheet has been requested.
    int start_page = -1;
    std::function<void(CTARKSetupApp&)> onSheet;
    SetupEnvironment environment;
    // Declared after the environment, the chooser and the folder, so it is destroyed before them.
    std::optional<CTARKSetupApp> app;
    shell::testing::RecordingPresenter messages;

private:
    std::optional<std::string> saved_runtime_;
};

}  // namespace setup::testing

#pragma once
// Shared by the run tests: a simulated mill started with the real engine
// and run control, programs served from a hidden buffer, whole runs on the
// run thread with the headless host, and a clock that moves on by itself
// whenever something sleeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/kernel/tests/sample_data.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_services.h"
#include "control/kernel/run/headless_run_host.h"
#include "control/kernel/machine/keyboard_state.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_document.h"
#include "control/kernel/core/stop_codes.h"
#include "control/kernel/core/settings_service.h"
#include "control/kernel/tests/control_test_support.h"
#include "control/kernel/parse/ts_edit.h"

namespace run_test {

// Room to move everywhere; feeds high enough that simulated moves are short.
inline const char* kRunMill =
    "[Settings]\n"
    "NumAxes=3\nRapidFeed=600\nMaxFeed=600\nInit=1\nFlags=0\nDefaultRunFeed=50\n"
    "[Axis0]\nID=X\nStroke=40\nSoftLimNeg=-20\nSoftLimPos=20\n"
    "[Axis1]\nID=Y\nStroke=40\nSoftLimNeg=-20\nSoftLimPos=20\n"
    "[Axis2]\nID=Z\nStroke=40\nSoftLimNeg=-20\nSoftLimPos=20\n"
    "[OUTPUT0]\nDesc=Spindle\nReset=1\n"
    "[OUTPUT1]\nDesc=Coolant\nReset=1\n";

class TestDocument : public RunDocument {
public:
    bool IsRunning() const override { return running; }
    void SetRunning(bool on) override { running = on; }
    std::string PathName() const override { return "test.nc"; }
    void GotoLine(int32_t l, int32_t c) override {
        line = l;
        column = c;
    }
    bool running = false;
    int32_t line = -1, column = -1;
};

class RunFixture : public control_test::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        manualClock.set_auto_advance(true);
        exec_install_services();
        run_install_services(kernel_services());
        const auto table = sample_mill_folder() / "Machine.COD";
        std::filesystem::copy_file(table, folder.path() / "Machine.COD");
        MachineFolders folders;
        folders.configFolder = folder.path().string() + "/";
        app_settings().SetFolders(folders);
        keyboard_release_all();
        run_set_host(&host);
    }
    void TearDown() override {
        keyboard_release_all();
        run_set_host(nullptr);
        if (ctx) ctx->program = nullptr;
        program_text_free(text);
        text = nullptr;
        ControllerFixture::TearDown();
        app_settings().SetFolders(MachineFolders{});
    }

    void StartMill(const std::string& extraSettings = "", const std::string& extraSections = "") {
        std::string config = kRunMill;
        config.insert(config.find('\n') + 1, extraSettings);
        Start(config + extraSections);
    }

    // The program the next run reads.
    void Load(const std::string& program) {
        if (!text) text = program_text_create();
        static_cast<CTSEdit*>(text->server.get())->Edit()->SetText(program);
        text->lineCount = program_text_line_count(text);
        ctx->program = text;
    }

    // Runs the program (verifying or on the simulated machine) to its end.
    RunOutcome RunProgram(const std::string& program, bool verify = false) {
        Load(program);
        if (verify) ctl_set_run_flags(ctx, RUN_VERIFY, 1);
        run_program(ctx, &document);
        EXPECT_TRUE(document.running || !ctx->HasRunFlags(RUN_RUNNING));
        run_wait_idle(ctx);
        return run_last_outcome();
    }

    std::string Estimate(const std::string& program) {
        Load(program);
        run_estimate(ctx, &document);
        run_wait_idle(ctx);
        return run_last_estimate();
    }

    double At(int axis) { return Position(axis); }

    HeadlessRunHost host;
    TestDocument document;
    ProgramText* text = nullptr;
};

}  // namespace run_test

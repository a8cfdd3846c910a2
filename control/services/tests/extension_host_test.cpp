/*
 * Checks how extension libraries named in an ini list are loaded, started and unloaded, and what
 * the exported functions report about the host they run in. The fixture points the application
 * settings at a temporary folder and installs a context. Libraries leave marks in that context's
 * outputs, which is how the tests see that an init or exit function ran. The export tests call the
 * functions directly, once on the simulation and once on a fake device. The device access, quit
 * request, run mode and raw output image are set outside the fixture, so the tests that change
 * them also put them back.
 */
#include <gtest/gtest.h>

#include "control/kernel/core/command_records.h"
#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "control/services/cmdline/saved_argv.h"
#include "control/services/extensions/extension_host.h"
#include "control/services/extensions/host_access.h"
#include "control/services/extensions/host_exports.h"
#include "control/services/kernel_bridge/shell_kernel_services.h"
#include "control/services/tests/test_files.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/process/self.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"

namespace shell {
namespace {

using testing::write_text;

// Gives each test its own configuration folder with five sample libraries under ext, an ini path
// inside that folder and a simulation context made current.
class ExtensionHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::profile_cache_clear();
        std::filesystem::create_directories(config / "ext");
        // The libraries are expected beside the test executable. copy_file throws if one is
        // absent, so the test fails in SetUp and not later with a misleading count.
        for (const char* name : {"ShellExtOk", "ShellExtPlain", "ShellExtFail", "ShellExtThrow", "ShellExtNone"}) {
            const std::string file = std::string("lib") + name + ".so";
            std::filesystem::copy_file(platform::executable_folder() / file, config / "ext" / file);
        }
        app_settings().SetLayerPaths((config / "Machine.ini").string(), (config / "Machine.cfg").string());
        MachineFolders folders;
        folders.configFolder = config.folder();
        app_settings().SetFolders(folders);
        ctx.kind = KIND_SIMULATION;
        ctl_set_context(&ctx);
    }
    void TearDown() override {
        // Unloading comes before the context is withdrawn, because exit functions still write to
        // its outputs. The temporary folder is a member and outlives this call.
        unload_extensions(&ctx);
        ctl_set_context(nullptr);
    }
    // Replaces the whole ini file, so entries must hold complete key lines with their own line
    // ends. Clearing the cache makes the next load read the new text.
    void list(const std::string& entries) {
        write_text(config / "Machine.ini", "[DLLExtension]\r\n" + entries);
        platform::profile_cache_clear();
    }

    testing::TempDir config;
    ControlContext ctx;
    testing::RecordingPresenter presenter;
};

TEST_F(ExtensionHostTest, ListEndsAtTheFirstEmptyKey) {
    // Ext1 names a library that does exist, so a count of 0 shows that the empty Ext0 stopped the
    // reading.
    list("Ext0=\r\nExt1=ext/ShellExtOk.dll\r\n");
    EXPECT_EQ(load_extensions(&ctx), 0);
    EXPECT_TRUE(loaded_extensions().empty());
}

TEST_F(ExtensionHostTest, MissingFileIsSkippedAndTheNextLoads) {
    // Entries use Windows spelling: ext\ShellExtOk.dll is found as ext/libShellExtOk.so below the
    // configuration folder. The absent Ext0 is neither counted nor reported.
    list("Ext0=ext\\Gone.dll\r\nExt1=ext\\ShellExtOk.dll\r\n");
    EXPECT_EQ(load_extensions(&ctx), 1);
    ASSERT_EQ(loaded_extensions().size(), 1u);
    EXPECT_EQ(loaded_extensions()[0], (config / "ext/libShellExtOk.so").string());
    EXPECT_TRUE(ctx.outputs.Test(5));  // its InitExtEx saw GetAppVersion() == 259
    // The list stands in another section, yet after loading the settings must again be on
    // "Settings".
    EXPECT_EQ(app_settings().SettingSection(), "Settings");
    EXPECT_TRUE(presenter.shown.empty());

    unload_extensions(&ctx);
    EXPECT_TRUE(ctx.outputs.Test(6));  // ExitExt ran
    EXPECT_TRUE(loaded_extensions().empty());
}

TEST_F(ExtensionHostTest, OnlyLibrariesThatStartAreKept) {
    // This file exists but is not a library, so it passes the search and fails at loading. Unlike
    // an absent file, that produces a message.
    write_text(config / "ext/libBroken.so", "not a library");
    // Five entries leave one library: three do not start, Broken cannot be loaded, and Plain is
    // kept. Plain is given by its full path and real file name, so that form must work without the
    // dll conversion.
    list(
        "Ext0=ext/ShellExtFail.dll\r\nExt1=ext/ShellExtThrow.dll\r\nExt2=ext/ShellExtNone.dll\r\n"
        "Ext3=" +
        (config / "ext/libShellExtPlain.so").string() + "\r\nExt4=ext/Broken.dll\r\n");
    EXPECT_EQ(load_extensions(&ctx), 1);
    ASSERT_EQ(loaded_extensions().size(), 1u);
    EXPECT_NE(loaded_extensions()[0].find("libShellExtPlain.so"), std::string::npos);
    EXPECT_TRUE(ctx.outputs.Test(8));       // the failing one was asked
    EXPECT_TRUE(ctx.outputs.Test(7));       // InitExt of the plain one
    ASSERT_EQ(presenter.shown.size(), 1u);  // the library that cannot load is reported
    EXPECT_NE(presenter.texts()[0].find("libBroken.so"), std::string::npos);
    unload_extensions(&ctx);
    EXPECT_FALSE(ctx.outputs.Test(9));  // a library that failed is never told to exit
}

// Records what the exports send to the device. Outputs, second bank, card and analog values are
// kept apart, so a test can tell which route a raw output took.
class FakeNextMove : public NextMoveHostAccess {
public:
    int32_t digital_input_word() override { return 0x55; }
    bool output_on(int output) override { return outputs.count(output) != 0; }
    void set_output(int output, bool on) override {
        if (on)
            outputs.insert(output);
        else
            outputs.erase(output);
    }
    void set_bank2_output(int output, bool on) override { bank2[output] = on; }
    bool set_card_output(int output, bool on) override {
        card[output] = on;
        return true;
    }
    // The value is wider than 16 bits on purpose: for channel 0 the export must return 0x2345, the
    // low 16 bits of 0x12345.
    int32_t analog_input(int channel) override { return 0x12345 + channel; }
    void set_analog_output(int channel, int32_t value) override { analog[channel] = value; }
    // The addresses are only compared, not locked. Two integers are enough to tell the controller
    // lock from the I/O lock.
    void* controller_lock() override { return &lock_a; }
    void* io_lock() override { return &lock_b; }
    void* input_image() override { return &lock_a; }
    void* output_image() override { return &lock_b; }
    void add_detail_info(const char* text) override { details += text; }

    std::set<int> outputs;
    std::map<int, bool> bank2, card;
    std::map<int, int32_t> analog;
    std::string details;
    int lock_a = 0, lock_b = 0;
};

TEST_F(ExtensionHostTest, ExportsOnTheSimulation) {
    ctx.outputs.Set(1, true);
    // Output 40 lies beyond a 32-bit word, so the raw outputs show output 1 alone, 0x2. Input 2
    // likewise gives 1 << 2 = 0x4.
    ctx.outputs.Set(40, true);
    ctx.inputs.Set(2, true);
    EXPECT_EQ(GetAppVersion(), 259);
    EXPECT_EQ(GetRawOutputs(), 0x2);
    EXPECT_EQ(GetRawInputs(), 0x4);
    // Adds bit 3 to the word: 0x2 | 0x8 = 0xA.
    EXPECT_EQ(SetRawOutput(3, 1), 1);
    EXPECT_EQ(GetRawOutputs(), 0xA);
    EXPECT_EQ(GetControlPointer(), &ctx);
    EXPECT_EQ(GetOutputStateStruct(), &ctx.outputs);
    // The simulation has no device behind it, so the lock is null, the analog input reads 0 and
    // the detail text is turned down with 0.
    EXPECT_EQ(GetNMCritSection(), nullptr);
    EXPECT_EQ(GetADC(1), 0);
    EXPECT_EQ(AddDetailInfo("x"), 0);
    set_host_run_mode(kRunModeVerifying);
    EXPECT_EQ(GetRunMode(), 3);
    set_host_run_mode(kRunModeIdle);

    double target[4] = {};
    // The result is the mask of axes that have a target, and 0 while the context has no current
    // node. The block below sets mask 0x7, the first three axes, and its third coordinate arrives
    // as target[2].
    EXPECT_EQ(GetTargetPosition(target), 0);  // nothing executing
    CommandBlock block{};
    block.type = CMD_FEED_MOVE;
    block.line.end.v = {1.0, 2.0, 3.0, 0.0};
    block.line.end.mask = 0x7;
    QueueNode node;
    node.block = &block;
    ctx.current = &node;
    EXPECT_EQ(GetTargetPosition(target), 0x7);
    EXPECT_EQ(target[2], 3.0);
    // The node and block are locals of this test, so the context must drop its pointer before they
    // go out of scope.
    ctx.current = nullptr;

    bool quit = false;
    set_host_quit_request([&quit] { quit = true; });
    EXPECT_EQ(GetNMHandle(), 0);
    EXPECT_TRUE(quit);
    EXPECT_EQ(presenter.texts().back(), "ERROR - GetNMHandle() Not Implemented");
    // The stored callback refers to the local quit flag and must be removed before that flag is
    // gone.
    set_host_quit_request({});
}

TEST_F(ExtensionHostTest, ExportsOnTheNextMoveBackEnd) {
    FakeNextMove device;
    set_nextmove_host_access(&device);
    ctx.kind = KIND_NEXTMOVE;
    // A refused output returns 0 and must leave no bit in the raw image, which is checked before
    // any accepted write.
    EXPECT_EQ(SetRawOutput(14, 1), 0);  // raw output 14 drives nothing
    EXPECT_EQ(raw_output_image(), 0u);
    EXPECT_EQ(SetRawOutput(3, 1), 1);  // the card's digital output 3
    EXPECT_TRUE(device.card[3]);
    EXPECT_EQ(SetRawOutput(0, 1), 1);   // device output 103
    EXPECT_EQ(SetRawOutput(18, 1), 1);  // second bank, output 6
    EXPECT_TRUE(device.bank2[6]);
    EXPECT_EQ(SetRawOutput(30, 1), 0);
    // The word is built from accepted writes: 0x1 + 0x8 + 0x40000 = 0x40009. The refused outputs
    // 14 and 30 are absent from it.
    EXPECT_EQ(GetRawOutputs(), (1 << 0) | (1 << 3) | (1 << 18));
    EXPECT_EQ(GetRawInputs(), 0x55);
    EXPECT_EQ(GetADC(0), 0x2345);
    EXPECT_EQ(SetADC(2, 77), 0);
    EXPECT_EQ(device.analog[2], 77);
    EXPECT_EQ(AddDetailInfo("Ext v1"), 1);
    EXPECT_EQ(device.details, "Ext v1");
    EXPECT_EQ(GetNMIOCritSection(), &device.lock_b);
    // On this back end the writes go to the device and leave the context's own outputs alone.
    EXPECT_TRUE(ctx.outputs.IsEmpty());
    // The device is a local object, so its registration must end here. The raw image is reset as
    // well, or its bits would carry over into a later test.
    set_nextmove_host_access(nullptr);
    reset_raw_output_image();
}

// Installs the shell's functions into an empty KernelServices and calls them through it. The
// registry root is redirected to a temporary folder first, so the spindle meter check does not
// depend on values stored on the machine.
TEST(ShellKernelServices, InstalledIntoTheKernel) {
    testing::TempDir store;
    platform::set_registry_folder(platform::RegistryRoot::LocalMachine, store.path());
    write_text(store / "App.ini", "[Log]\r\nDeleteOlderThan=5\r\n");
    KernelServices services;
    install_shell_kernel_services(services, (store / "App.ini").string());
    // The switch is saved with its dash and asked for without it.
    save_argv({"zazi", "-DS"});
    EXPECT_TRUE(services.commandLineSwitch("DS"));
    EXPECT_FALSE(services.commandLineSwitch("SIMATC"));
    clear_saved_argv();
    // The 5 from the ini file must win over the default 2 passed in the call.
    EXPECT_EQ(services.userSettingInt("Log", "DeleteOlderThan", 2), 5);
    EXPECT_EQ(services.translate("Stop"), "Stop");
    EXPECT_EQ(services.spindleMeterPersist(false, 3), 1);  // nothing stored yet
    EXPECT_EQ(services.spindleMeterDiagCode().size(), 8u);
    // An empty path ends the redirection before the temporary folder is deleted.
    platform::set_registry_folder(platform::RegistryRoot::LocalMachine, {});
}

}  // namespace
}  // namespace shell

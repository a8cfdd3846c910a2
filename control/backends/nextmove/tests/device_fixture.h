/*
 * Runs a real CNM against a simulated card in the same process, with settings, firmware and
 * programs written into a temporary machine folder. A test first prepares the card and the files,
 * then opens a device with make_device or open_and_configure, and reads the outcome from the
 * device, the card's control channel, the recorded messages or the captured log. The card lasts
 * for the whole test while devices come and go, which is how restarts are played. Settings,
 * keyboard and log are shared by the process, so SetUp and TearDown put them in order around each
 * test.
 */
#pragma once
// A NextMove device against a simulated card in the test's process, with a
// machine configuration folder of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/nm_config_loader.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/keyboard_state.h"
#include "control/kernel/core/settings_service.h"
#include "control/nextmove/wire/frame.h"
#include "control/services/testing/recording_presenter.h"
#include "hwsim/nextmove/testing/card_fixture.h"
#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"
#include "platform/profile/profile.h"
#include "platform/testing/eventually.h"

namespace nextmove::testing {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(card_.started());
        folder_ = card_.folder() / "machine";
        std::filesystem::create_directories(folder_);
        MachineFolders folders;
        // The folders carry a trailing slash, and all four are the same; a test that needs them
        // apart changes one afterwards.
        folders.programFolder = folders.dataFolder = folders.modelFolder = folders.configFolder =
            folder_.string() + "/";
        app_settings().SetFolders(folders);
        app_settings().SetLayerPaths((folder_ / "Machine.ini").string(), (folder_ / "Machine.cfg").string());
        route_ = platform::program_log().add_sink(log_);
        ctx_.axisCount = 3;
        ctx_.axes = std::make_unique<AxisState[]>(4);
        ctx_.spindleSection = "Spindle";
        ctx_.maxSpindleSpeed = 5000;
        // Keys still down from a test that ended early would otherwise act on this one.
        keyboard_release_all();
    }
    void TearDown() override {
        // The device goes first, while the card it talks to and the log sink still exist.
        device_.reset();
        platform::program_log().remove_sink(route_);
        platform::profile_cache_clear();
    }

    // The machine's settings file (layer A).
    void settings(const std::string& text) {
        // Each call replaces the whole file, so keys of an earlier call are gone. The temporary
        // stream closes before the cache is cleared; otherwise old values could be read again.
        std::ofstream(folder_ / "Machine.ini") << text;
        platform::profile_cache_clear();
    }
    std::filesystem::path file(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name) << text;
        return folder_ / name;
    }
    void firmware_file(uint32_t version) {
        const auto bytes = make_firmware_coff(version, 0x2000, 1100);
        // Binary mode keeps the image byte for byte, without newline translation.
        std::ofstream out(folder_ / "NMPCI.OUT", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A card our program loaded before: firmware running, our marker set.
    void card_loaded_before(uint32_t version = 1208) {
        // This wrapper closes at the end of the function, but firmware and marker stay on the
        // card. A failed ASSERT leaves just this helper, not the calling test.
        CNMWrapper earlier;
        ASSERT_EQ(earlier.Create(0, 0), 0);
        ASSERT_EQ(earlier.DownloadFirmware(card_.firmware(version)), 0);
        ASSERT_EQ(earlier.WriteDprFloat(kDprDownloadMarker, kFirmwareDownloadMarker), 0);
    }
    CNM& make_device() {
        // The new device is constructed before the old one is destroyed; a test that needs the old
        // one closed first resets device_ itself. References from an earlier call become invalid
        // here.
        device_ = std::make_unique<CNM>(&ctx_);
        return *device_;
    }
    // Both phases with the configuration loader between them.
    bool open_and_configure() {
        CNM& device = make_device();
        if (!device.Initialize(true)) return false;
        load_nm_config(&ctx_, device);
        return device.Initialize(false);
    }
    bool logged(const std::string& text) const {
        for (const auto& line : log_->texts()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    int count_logged(const std::string& text) const {
        int count = 0;
        // The comparison adds 0 or 1, so a line containing the text twice counts once.
        for (const auto& line : log_->texts()) count += line.find(text) != std::string::npos;
        return count;
    }
    // A control-channel command; input changes wait until the card has
    // published its new input word.
    // The card publishes its output word a moment after a change.
    void wait_for_published_outputs() {
        const std::string dump = card_.card().control("dump");
        // Skips the 10 characters of the label and reads hexadecimal up to the next non-digit:
        // "outputs 0x2 " gives 2.
        const uint32_t expected =
            static_cast<uint32_t>(std::stoul(dump.substr(dump.find("outputs 0x") + 10), nullptr, 16));
        ASSERT_TRUE(
            platform::testing::eventually([&] { return (card_.card().memory().value(282) & 0xFFF) == expected; }));
    }
    std::string control(const std::string& command) {
        const std::string reply = card_.card().control(command);
        // Matches "input" and "inputs" but not "can-input", whose changes are not waited for.
        // Without the wait, a poll right after the command could still read the old word.
        if (command.rfind("input", 0) == 0) {
            const std::string dump = card_.card().control("dump");
            const auto at = dump.find("inputs 0x");
            const uint32_t expected = static_cast<uint32_t>(std::stoul(dump.substr(at + 9), nullptr, 16));
            EXPECT_TRUE(platform::testing::eventually([&] { return card_.card().memory().value(280) == expected; }))
                << command;
        }
        return reply;
    }

    nmcard::testing::RunningCard card_;
    std::filesystem::path folder_;
    ControlContext ctx_;
    std::unique_ptr<CNM> device_;
    shell::testing::RecordingPresenter presenter_;
    std::shared_ptr<platform::MemoryLogSink> log_ = std::make_shared<platform::MemoryLogSink>();
    platform::Logger::RouteId route_ = 0;
};

}  // namespace nextmove::testing

/*
 * Gives each test a stepper device that talks to the API's server object on a simulated card, with
 * a wrapper noting the commands that pass. Set-up installs the card, a factory handing out the
 * shared wrapper, a private settings folder and a context with plain axis values. A test then
 * writes its settings, opens the device, steps it and searches the recorded calls. Tear-down
 * undoes the process-wide parts, starting with the device.
 */
#pragma once
// A stepper device over the stepper API's server object on a simulated new
// card in the test's process. The server object is wrapped only to record
// the calls the device makes (and, for the failure path, to fail one), so
// every call still reaches the engine and the card.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PravoAPI/server/pravo_object.h"
#include "control/backends/stepper/device/cpv.h"
#include "control/backends/stepper/device/pv_api.h"
#include "control/backends/stepper/device/pv_config_loader.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/keyboard_state.h"
#include "control/kernel/core/settings_service.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/new_card.h"
#include "platform/profile/profile.h"

namespace stepper::testing {

// Each override makes the base call and hands its result to note() or quiet(), so a call told to
// fail has still been made on the engine. Entries hold the member name without put_, then the
// arguments; booleans appear as 0 or 1.
class RecordingPravo : public pravo::CPravo {
public:
    using Result = pravo::ComResult;

    // Returns a copy, so a test can walk the list while another thread adds to it.
    std::vector<std::string> calls() {
        std::lock_guard lock(m_);
        return calls_;
    }
    void clear() {
        std::lock_guard lock(m_);
        calls_.clear();
    }
    // The named member answers E_FAIL from now on.
    void fail(const std::string& member) {
        // Holds one name at a time; an empty string ends the failing. Recorded members match by
        // prefix, so "AxisEnabled 1" spares "AxisEnabled 0", while status reads need the exact
        // name.
        std::lock_guard lock(m_);
        failing_ = member;
    }

    Result put_ActiveHighInputs(std::uint64_t v) override {
        return note("ActiveHighInputs " + hex(v), CPravo::put_ActiveHighInputs(v));
    }
    Result put_ActiveHighOutputs(std::uint64_t v) override {
        return note("ActiveHighOutputs " + hex(v), CPravo::put_ActiveHighOutputs(v));
    }
    Result put_AxisEnabled(std::uint32_t a, pravo::VARIANT_BOOL on) override {
        // COM's true is -1, so the comparison with 0 makes the entry read 1.
        return note("AxisEnabled " + std::to_string(a) + " " + std::to_string(on != 0), CPravo::put_AxisEnabled(a, on));
    }
    Result configureAxis(std::uint32_t a, double spu, double acc, double base, double minD, double maxD, double maxF,
                         pravo::VARIANT_BOOL res, double minR, double maxR) override {
        return note("configureAxis " + std::to_string(a) + " " + num(spu) + " " + num(acc) + " " + num(base) + " " +
                        num(minD) + " " + num(maxD) + " " + num(maxF) + " " + std::to_string(res != 0) + " " +
                        num(minR) + " " + num(maxR),
                    CPravo::configureAxis(a, spu, acc, base, minD, maxD, maxF, res, minR, maxR));
    }
    Result setAxisInputs(std::uint32_t a, std::int32_t pos, std::int32_t neg, std::int32_t home) override {
        return note("setAxisInputs " + std::to_string(a) + " " + std::to_string(pos) + " " + std::to_string(neg) + " " +
                        std::to_string(home),
                    CPravo::setAxisInputs(a, pos, neg, home));
    }
    Result configureAxisHoming(std::int32_t a, double in1, double in2, double out, double retract,
                               pravo::VARIANT_BOOL negative) override {
        return note("configureAxisHoming " + std::to_string(a) + " " + num(in1) + " " + num(in2) + " " + num(out) +
                        " " + num(retract) + " " + std::to_string(negative != 0),
                    CPravo::configureAxisHoming(a, in1, in2, out, retract, negative));
    }
    Result put_MicroSteps(std::int32_t v) override {
        return note("MicroSteps " + std::to_string(v), CPravo::put_MicroSteps(v));
    }
    Result put_AxesHomed(std::uint32_t v) override {
        return note("AxesHomed " + std::to_string(v), CPravo::put_AxesHomed(v));
    }
    Result setSystemParm4(std::int32_t p, std::uint32_t v) override {
        return note("setSystemParm4 " + std::to_string(p) + " " + std::to_string(v), CPravo::setSystemParm4(p, v));
    }
    Result put_DriverMode(std::int32_t v) override {
        return note("DriverMode " + std::to_string(v), CPravo::put_DriverMode(v));
    }
    Result put_FeedrateOverride(std::int32_t v) override {
        return note("FeedrateOverride " + std::to_string(v), CPravo::put_FeedrateOverride(v));
    }
    Result put_Feedhold(pravo::VARIANT_BOOL v) override {
        return note("Feedhold " + std::to_string(v != 0), CPravo::put_Feedhold(v));
    }
    // The entry reads p[0] to p[2] whatever axes says, so p must point to at least three values; a
    // fourth coordinate isn't recorded.
    Result bufferLinearX(std::uint32_t id, std::uint32_t axes, double feed, std::int32_t mode,
                         const double* p) override {
        return note("bufferLinearX " + std::to_string(id) + " axes " + std::to_string(axes) + " feed " + num(feed) +
                        " mode " + std::to_string(mode) + " at " + num(p[0]) + " " + num(p[1]) + " " + num(p[2]),
                    CPravo::bufferLinearX(id, axes, feed, mode, p));
    }
    Result bufferHomeAxis(std::uint32_t id, std::int32_t axis) override {
        return note("bufferHomeAxis " + std::to_string(id) + " " + std::to_string(axis),
                    CPravo::bufferHomeAxis(id, axis));
    }
    Result resetAxisPositions(std::uint32_t axes) override {
        return note("resetAxisPositions " + std::to_string(axes), CPravo::resetAxisPositions(axes));
    }
    Result setOutput(std::int32_t which, pravo::VARIANT_BOOL on) override {
        return note("setOutput " + std::to_string(which) + " " + std::to_string(on != 0), CPravo::setOutput(which, on));
    }
    Result stopMotion(std::int32_t how) override {
        return note("stopMotion " + std::to_string(how), CPravo::stopMotion(how));
    }
    // Status reads can be made to fail but leave no entry, so called("getInputs") stays false.
    Result getInputs(std::uint64_t* state) override { return quiet("getInputs", CPravo::getInputs(state)); }
    Result getAxisPositions(std::uint32_t axes, double* p) override {
        return quiet("getAxisPositions", CPravo::getAxisPositions(axes, p));
    }
    Result get_LastCompletedID(std::uint32_t* id) override {
        return quiet("LastCompletedID", CPravo::get_LastCompletedID(id));
    }

private:
    // %g keeps six significant digits and drops trailing zeros: 30.0 gives "30", 0.00001 gives
    // "1e-05". Expected strings must follow that form.
    static std::string num(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    static std::string hex(std::uint64_t v) {
        char text[32];
        std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
        return text;
    }
    // The result is computed before this body runs, so the lock isn't held during the engine call.
    Result note(const std::string& call, Result result) {
        std::lock_guard lock(m_);
        calls_.push_back(call);
        // rfind from position 0 tests for a prefix only. An empty prefix matches any string, so
        // without the second condition every recorded call would fail by default.
        return call.rfind(failing_, 0) == 0 && !failing_.empty() ? platform::com::E_FAIL : result;
    }
    Result quiet(const std::string& member, Result result) {
        std::lock_guard lock(m_);
        return member == failing_ ? platform::com::E_FAIL : result;
    }
    std::mutex m_;
    std::vector<std::string> calls_;
    std::string failing_;
};

class StepperTest : public ::testing::Test {
protected:
    void SetUp() override {
        hwsim::pravo::set_cards({card_});
        // The factory returns the same wrapper each time, so the device's calls land in the list
        // that called() reads. It captures this, so TearDown has to remove it before the fixture
        // goes.
        set_pravo_factory([this] { return api_; });
        // Process id and test name keep test programs running side by side out of each other's
        // folders.
        folder_ =
            std::filesystem::temp_directory_path() / ("pv_test_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        MachineFolders folders;
        folders.programFolder = folders.dataFolder = folders.modelFolder = folders.configFolder =
            folder_.string() + "/";
        app_settings().SetFolders(folders);
        app_settings().SetLayerPaths((folder_ / "Machine.ini").string(), (folder_ / "Machine.cfg").string());
        ctx_.axisCount = 3;
        // Four axes are allocated and filled though axisCount is 3, so index 3 (A) is valid too.
        ctx_.axes = std::make_unique<AxisState[]>(4);
        for (int i = 0; i < 4; ++i) {
            ctx_.axes[i].letter = "XYZA"[i];
            ctx_.axes[i].stroke = 10;
            ctx_.axes[i].maxFeed = 60;
        }
        ctx_.minDist = 0.0001;
        ctx_.spindleSection = "Spindle";
        ctx_.maxSpindleSpeed = 5000;
        ctx_.homeFeedIn1 = 30;
        ctx_.homeFeedIn2 = 6;
        ctx_.homeFeedOut1 = 12;
        ctx_.homeRetract1 = 0.05;
        keyboard_release_all();
    }
    void TearDown() override {
        // The device goes first, while the API object, the card and ctx_ still exist. The mode is
        // then set on the wrapper directly, which needs api_ to be held still.
        device_.reset();
        if (api_) api_->put_DriverMode(0);
        api_.reset();
        set_pravo_factory(nullptr);
        hwsim::pravo::reset_cards();
        platform::profile_cache_clear();
        std::filesystem::remove_all(folder_);
    }
    void settings(const std::string& text) {
        // Replaces the whole file. The temporary stream closes at the end of this statement, so
        // the text is written out before the cache is dropped.
        std::ofstream(folder_ / "Machine.ini") << text;
        platform::profile_cache_clear();
    }
    CPV& make_device() {
        // On a second call the new device is built before the old one is destroyed, and references
        // returned earlier then dangle.
        device_ = std::make_unique<CPV>(&ctx_);
        return *device_;
    }
    // Connect, settings, card set-up.
    bool open_and_configure() {
        CPV& device = make_device();
        if (!device.Initialize(true)) return false;
        load_pv_config(&ctx_, device);
        return device.Initialize(false);
    }
    // Runs status steps until the condition holds (at most `ms`).
    template <typename Done>
    bool step_until(Done done, int ms = 5000) {
        // The condition is asked only after a step. Only the sleeps count toward the limit: ms =
        // 12 gives three steps, at 0, 5 and 10, and slow steps lengthen the wait.
        for (int waited = 0; waited < ms; waited += 5) {
            device_->Step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The engine debounces the card's inputs over its own scans: waits
    // until the API reports card input n at the level.
    void settle(int n, bool on) {
        // Gives up after 2000 reads a millisecond or more apart, and reports a failure without
        // ending the test. The device isn't stepped meanwhile.
        for (int i = 0; i < 2000; ++i) {
            std::uint64_t inputs = 0;
            api_->getInputs(&inputs);
            // With n = 3, a state of 0x8 gives 1. The shift needs n from 0 to 63.
            if (((inputs >> n) & 1) == (on ? 1u : 0u)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "card input " << n << " never read " << on;
    }
    // "setOutput 1" also finds "setOutput 12 1"; end the prefix with a space where that matters.
    bool called(const std::string& prefix) {
        for (const auto& c : api_->calls()) {
            if (c.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    std::shared_ptr<hwsim::pravo::NewStepCard> card_ = std::make_shared<hwsim::pravo::NewStepCard>();
    std::shared_ptr<RecordingPravo> api_ = std::make_shared<RecordingPravo>();
    std::filesystem::path folder_;
    ControlContext ctx_;
    // Declared after ctx_ and so destroyed before it, as the device is given its address.
    std::unique_ptr<CPV> device_;
};

}  // namespace stepper::testing

/*
 * Stands in for a real card below the CStepper engine, so that queueing, planning and homing can
 * be tested without hardware. The engine calls the overrides, which record what they were given or
 * answer from fields the test sets. The remaining methods open the engine's protected state to the
 * test, several of them taking the lock that guards it. A test enables axes, queues work, calls
 * step() and then looks at the recorded steps, feeds and modes.
 */
#pragma once
// A card layer for engine tests: no registers, a move finishes when the
// test says so, inputs come from a field the test sets.

#include <array>
#include <atomic>
#include <vector>

#include "PravoAPI/engine/stepper.h"

namespace pravo {

class TestCard : public CStepper {
public:
    TestCard() : CStepper(nullptr) { baseInit(4, 8, 8, 0, 0); }
    // Mode 0 is set while the object is still a TestCard; once the base destructor runs, virtual
    // calls no longer reach these overrides.
    ~TestCard() override { setDriverMode(0); }

    // Counts only the calls that switch the motors off.
    void SetMotors(bool on) override { motorsOffCalls += on ? 0 : 1; }
    void SetSpindleSpeed(std::int32_t value) override { spindle = value; }
    std::int32_t _doConfigureForMode(DRIVERMODE) override { return ++configureCalls, 0; }
    std::uint32_t _doSelfTest(unsigned long) override { return 2; }
    void ScanInputs(BitMap64& map) override {
        CSLock lock(statusLock);
        // Inverted inputs are flipped here, so a test sets raw levels and the engine sees logical
        // ones.
        map = inputs.load() ^ inputInvert;
    }
    // Returns the mask of axes still moving. With finishMoves set and a current profile, the asked
    // axes jump to their targets and 0 is returned. Otherwise all asked axes count as moving, and
    // remainingLeft is reported only while finishMoves is off and the caller passed an array for
    // it.
    std::uint32_t GetAxesStatus(std::uint32_t axes, std::int32_t* positions, std::int32_t* remaining, std::int32_t*,
                                std::uint32_t*) override {
        if (!finishMoves && remaining) {
            for (std::uint32_t a = 0; a < 8; ++a) {
                if ((axes >> a) & 1) remaining[a] = remainingLeft;
            }
        }
        if (finishMoves && currentProfile) {
            for (std::uint32_t a = 0; a < 8; ++a) {
                if ((axes >> a) & 1) positions[a] = currentProfile->TargetSteps[a];
            }
            return 0;
        }
        return axes;
    }
    bool StillMoving(std::uint32_t) override { return stillMoving; }
    bool IsMotionInterrupted(std::uint32_t) override { return interrupted; }
    std::int32_t StartMotion(const std::int32_t* steps, std::uint32_t, std::uint32_t axes,
                             std::uint32_t mode) override {
        startedAxes = axes;
        startedModes.push_back(mode);
        // Reads all 8 entries whatever the mask, so callers must pass a full array. Steps and axes
        // keep the last start only, while modes pile up.
        for (int a = 0; a < 8; ++a) startedSteps[a] = steps[a];
        return 0;
    }
    std::int32_t UpdateFeedSteps(const std::int32_t* feedSteps, std::uint32_t rangeMask, std::uint32_t) override {
        // Copied by value, so each record survives the caller's reuse of its array.
        std::array<std::int32_t, 8> sent{};
        for (int a = 0; a < 8; ++a) sent[a] = feedSteps[a];
        sentFeeds.push_back(sent);
        sentRanges.push_back(rangeMask);
        return 0;
    }
    Profile* current() { return currentProfile; }
    std::uint32_t homing() { return homingAxes; }
    void homingAxes_for_test(std::uint32_t mask) { homingAxes = mask; }
    std::int32_t backlashOf(int axis) { return backlashState[axis]; }
    std::int32_t backlashLeft(int axis) { return backlashRemaining[axis]; }
    // The queued moves' plans, from the head of the queue.
    std::vector<Profile*> queuedProfiles() {
        std::vector<Profile*> found;
        for (unsigned pos = queue.GetFirstPos(); pos != CCmdQueue::kNoPos;) {
            // The pointers collected lead into the queue's own slots, so they are good only until
            // the commands are removed.
            BUFCMD* cmd = queue.GetNext(pos);
            if (cmd && cmd->type == BUFCMD_MOVE) found.push_back(&cmd->profile);
        }
        return found;
    }

    // Under the engine lock, as the engine thread runs it.
    void step() {
        CSLock lock(engineLock);
        Process();
    }
    void enable(std::uint32_t axes) {
        for (std::uint32_t a = 0; a < 8; ++a) {
            if ((axes >> a) & 1) enableAxis(a, true);
        }
    }
    bool marker(unsigned id) {
        // Queueing a marker needs the engine lock, just as step() does.
        CSLock lock(engineLock);
        return doBufferMarker(id);
    }
    std::uint32_t published(std::uint32_t axis) {
        CSLock lock(statusLock);
        return static_cast<std::uint32_t>(publishedPositions[axis]);
    }
    // A mode change's interrupt without its wake, as from a caller that died.
    void interruptOnly() { interruptEvent.set(); }
    bool interruptPending() { return interruptEvent.is_set(); }
    std::uint64_t beats() { return beatCount.load(); }
    BitMap64 publishedIn() {
        CSLock lock(statusLock);
        return publishedInputs;
    }

    // The atomic fields can be changed or read while an engine thread runs. The plain vectors and
    // arrays among them cannot, so read those when no thread is inside the engine.
    std::atomic<int> motorsOffCalls{0};
    std::atomic<int> configureCalls{0};
    std::atomic<BitMap64> inputs{0};
    std::atomic<bool> finishMoves{true};
    std::atomic<std::int32_t> remainingLeft{1000000};
    std::vector<std::array<std::int32_t, 8>> sentFeeds;
    std::vector<std::uint32_t> sentRanges;
    std::atomic<bool> stillMoving{false};
    std::atomic<bool> interrupted{false};
    std::vector<std::uint32_t> startedModes;
    std::int32_t startedSteps[8] = {};
    std::uint32_t startedAxes = 0;
    std::int32_t spindle = 0;
};

}  // namespace pravo

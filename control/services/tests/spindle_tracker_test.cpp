/*
 * Tests the counter of spindle turning minutes, its storage in the registry and the diagnostic
 * code made from it. The fixture points the local machine root to a temporary folder and replaces
 * the clock by one moved by hand. Time passes only through run, which advances a second before
 * each update, so the minutes expected are exact.
 */
#include <gtest/gtest.h>

#include "control/services/spindle/spindle_tracker.h"
#include "control/services/tests/test_files.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

namespace shell {
namespace {

class SpindleTrackerTest : public ::testing::Test {
protected:
    // The members exist before this body runs, and the destructor's body resets the root before
    // the folder is removed.
    SpindleTrackerTest() { platform::set_registry_folder(platform::RegistryRoot::LocalMachine, store.path()); }
    ~SpindleTrackerTest() override { platform::set_registry_folder(platform::RegistryRoot::LocalMachine, {}); }

    // Reads the registry and not the tracker, so it shows what was really saved; an absent value
    // and one that does not decode both give nullopt.
    std::optional<uint32_t> stored() {
        const platform::RegistryKey key(platform::RegistryRoot::LocalMachine, spindle_tracker_key(3), true);
        const auto value = key.QueryBinary("Resolution");
        if (!value) return std::nullopt;
        return decode_spindle_minutes(std::string(value->begin(), value->end()));
    }
    // Feeds the tracker once a second for `seconds`.
    void run(CSpindleTracker& tracker, int state, int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock.advance(1000);
            tracker.Update(state, 1200);
        }
    }

    testing::TempDir store;
    // 65,536 ms before the wrap, so the count passes zero at the 66th second, within the second
    // minute.
    platform::ManualClock clock{0xFFFF0000u};  // the 32-bit tick count wraps in the middle
    // Refers to clock and so must be declared after it.
    platform::ScopedClock scoped{clock};
};

TEST_F(SpindleTrackerTest, TurningTimeIsCountedAndSavedEveryMinute) {
    CSpindleTracker tracker;
    EXPECT_EQ(tracker.Load(spindle_tracker_key(3)), 1);  // nothing stored yet
    tracker.Update(kSpindleForward, 1200);
    std::vector<uint32_t> saved;
    for (int minute = 0; minute < 5; ++minute) {
        run(tracker, kSpindleForward, 60);
        // 999 is no expected count, so a missing or damaged value shows up in the comparison.
        saved.push_back(stored().value_or(999));
    }
    EXPECT_EQ(saved, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(tracker.GetMinutes(), 5u);

    // Stopped and oriented time does not count.
    run(tracker, kSpindleStopped, 120);
    run(tracker, kSpindleOriented, 120);
    EXPECT_EQ(tracker.GetMinutes(), 5u);
    // Half a minute of turning completes no minute, so the count stays at 5.
    run(tracker, kSpindleReverse, 30);
    EXPECT_EQ(tracker.GetMinutes(), 5u);
    tracker.Save();

    CSpindleTracker next_run;
    EXPECT_EQ(next_run.Load(spindle_tracker_key(3)), 0);
    EXPECT_EQ(next_run.GetMinutes(), 5u);
}

TEST_F(SpindleTrackerTest, DamagedValueCountsFromZero) {
    std::string bytes = encode_spindle_minutes(777);
    ASSERT_EQ(decode_spindle_minutes(bytes), 777u);
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        // Flips one bit in one byte at a time; damage at any position must be noticed.
        changed[at] = static_cast<char>(changed[at] ^ 0x10);
        EXPECT_FALSE(decode_spindle_minutes(changed)) << at;
    }
    EXPECT_FALSE(decode_spindle_minutes(bytes.substr(0, 11)));

    bytes[5] = static_cast<char>(bytes[5] + 1);
    platform::RegistryKey key(platform::RegistryRoot::LocalMachine, spindle_tracker_key(3));
    key.SetBinary("Resolution", bytes.data(), static_cast<uint32_t>(bytes.size()));
    CSpindleTracker tracker;
    // Load returns 1 as it does for an absent value; the flag below shows that the value was
    // damaged.
    EXPECT_EQ(tracker.Load(spindle_tracker_key(3)), 1);
    EXPECT_EQ(tracker.GetMinutes(), 0u);
    EXPECT_EQ(tracker.GetFlags() & CSpindleTracker::kValueDamaged, CSpindleTracker::kValueDamaged);
}

TEST_F(SpindleTrackerTest, DiagnosticCodeCarriesTheHours) {
    // The difference holds across the wrap: 0x100 ticks up to zero and 0x100 after it.
    EXPECT_EQ(tick_difference(0xFFFFFF00u, 0x100u), 0x200u);
    // Hours are rounded down: 59 minutes give 0, 60 give 1 and 7507 give 125. The last value is
    // 65535 hours, the largest 16-bit number.
    for (uint32_t minutes : {0u, 59u, 60u, 125u * 60u + 7u, 65535u * 60u}) {
        const std::string code = spindle_diag_code(minutes);
        ASSERT_EQ(code.size(), 8u);
        EXPECT_EQ(code.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(decode_spindle_diag_code(code), minutes / 60) << code;
    }
    std::string code = spindle_diag_code(600);
    // Swaps one digit for another valid one, so only a check within the code can reveal the
    // change.
    code[3] = code[3] == '0' ? '1' : '0';
    EXPECT_FALSE(decode_spindle_diag_code(code));
}

}  // namespace
}  // namespace shell

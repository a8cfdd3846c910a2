// The host's typed item exports: value buffer, notifications, the deferred
// reset and the channel's letters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "Lib/Nolvex/host/lifecycle.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/items/item_access.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/tests/loopback_controls.h"
#include "platform/files/tests/test_folder.h"
#include "platform/time/clock.h"

namespace nolvex {
namespace {

// The host callback is a plain function without room for a test object, so its record lives at
// file scope and each SetUp empties it.
std::vector<std::tuple<int, int, int, int>> notified;
void remember(int32_t c, int32_t i, int32_t s, int32_t x) { notified.emplace_back(c, i, s, x); }

// Gives each test a freshly opened broker on the loopback controls, with time taken from a manual
// clock.
class ItemAccessTest : public ::testing::Test {
protected:
    // Declared before the scope that refers to it, so it is built first and destroyed after it.
    platform::ManualClock clock{5000, true};
    platform::ScopedClock scoped{clock};
    testing::LoopbackControls loopback;

    void SetUp() override {
        loopback.use_clock(&clock);
        notified.clear();
        ASSERT_EQ(Initialize("Pontiro_Emluator.dll"), 0);
        ASSERT_EQ(Reset(0, 1), 0);
        ASSERT_EQ(Open(remember), 0);
    }
    void TearDown() override {
        Close();
        Finalize();
        // The clock is a member of this fixture and dies with it, so the loopback must let go of
        // it.
        loopback.use_clock(nullptr);
    }
    NCSharedMemory& image() { return *broker().image; }
};

// One write is refused for its sub-address, one succeeds and one sends text to an item that takes
// none. All three reach the callback, in call order and with their addresses unchanged.
TEST_F(ItemAccessTest, EveryWriteNotifiesWhateverItsStatus) {
    const int32_t value = 5;
    EXPECT_EQ(ItemWrite({1, 127, 2, 3}, &value, sizeof value), NC_ERR_SUB);
    const uint8_t byte = 7;
    EXPECT_EQ(ItemWrite({0, 10, 0, 0}, &byte, 1), 0);
    EXPECT_EQ(image().hostToPlcByte8, 7);
    EXPECT_EQ(ItemWriteText({0, 1, 0, 0}, "x"), NC_ERR_OPERATION);
    EXPECT_EQ(notified, (std::vector<std::tuple<int, int, int, int>>{{1, 127, 2, 3}, {0, 10, 0, 0}, {0, 1, 0, 0}}));
    int32_t out = 99;
    EXPECT_EQ(ItemRead({1, 127, 0, 0}, &out, sizeof out), NC_ERR_ID);
    EXPECT_EQ(out, 99) << "a failed read leaves the output";
    EXPECT_EQ(notified.size(), 3u) << "reads do not notify";
}

TEST_F(ItemAccessTest, ALongTextIsWrittenWhole) {
    // A PLC program path of exactly 259 characters loads only when it
    // arrives whole.
    platform::test::TempFolder temp;
    std::filesystem::path folder = temp.path();
    const std::string base = folder.string() + "/";
    // "/p.plc" takes 6 characters. With a base of 20 the folder name gets 259 - 20 - 6 = 233. The
    // base must stay under 253 characters, as the subtraction is unsigned.
    const size_t fill = 259 - base.size() - std::string("/p.plc").size();
    folder /= std::string(fill, 'd');
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "p.plc").string();
    ASSERT_EQ(path.size(), 259u);
    // The temporary stream closes at the end of the statement, so the four bytes are on disk
    // before the load.
    std::ofstream(path, std::ios::binary) << "abcd";
    EXPECT_EQ(ItemWriteText({0, 20, 0, 0}, path.c_str()), 0);
    EXPECT_EQ(broker().plc->state, 2);
}

TEST_F(ItemAccessTest, LettersFollowTheGCodeSystem) {
    uint8_t* codes = image().channels[0].modalCodes;
    struct Case {
        uint8_t system;
        int group;
        uint8_t code;
        int position;
        uint8_t expected;
    };
    // The same code 77 in group 0 reads as 20, 90 or 77, depending on the system. A position of
    // 100 or more reads group position - 100 in a second form: for code 132 in group 9, position 9
    // gives 'J' and 109 gives 0x81.
    const Case cases[] = {
        {2, 0, 77, 0, 20},   {0, 0, 77, 0, 90},      {1, 0, 77, 0, 77},     {0, 9, 132, 9, 'J'}, {0, 9, 132, 109, 0x81},
        {0, 10, 61, 10, 54}, {0, 10, 61, 110, 0x8E}, {0, 4, 40, 104, 0x40}, {0, 13, 95, 113, 0}, {0, 13, 94, 113, 0x80},
    };
    for (const Case& c : cases) {
        image().gCodeSystem = c.system;
        codes[c.group] = c.code;
        uint8_t out = 0;
        EXPECT_EQ(ItemReadCharacter({1, 7, 0, 0}, &out, c.position), 0);
        EXPECT_EQ(out, c.expected) << "system " << int(c.system) << " group " << c.group << " position " << c.position;
    }
    uint8_t out = 0;
    // The 23 modal codes have positions 0 to 22, so 23 is the first one refused.
    EXPECT_EQ(ItemReadCharacter({1, 7, 0, 0}, &out, 23), 11);
    EXPECT_EQ(ItemReadCharacter({0, 3, 0, 0}, &out, 0), NC_ERR_OPERATION) << "a number is never taken as text";
    store_text(image().firmwareVersion, "30100751");
    EXPECT_EQ(ItemReadCharacter({0, 11, 0, 0}, &out, 1), 0);
    EXPECT_EQ(out, '0');

    EXPECT_EQ(ItemWriteLetter({1, 8, 0, 0}, 3, 10), 11);
    EXPECT_EQ(ItemWriteLetter({2, 7, 0, 0}, 3, 0), NC_ERR_OPERATION);
    // Sub and index 9 do not matter here: the letter lands in slot 9 of the first channel.
    // Position 10 above was already too far.
    EXPECT_EQ(ItemWriteLetter({1, 8, 9, 9}, 3, 9), 0);
    EXPECT_EQ(image().channels[0].mCodeSlots[9], 3);
    // Unlike ItemWrite, writing a letter tells the host nothing, whether it succeeds or is
    // refused.
    EXPECT_TRUE(notified.empty());
}

TEST_F(ItemAccessTest, TheResetFromTheHostIsDeferred) {
    // The call only raises the flag; the reset itself is left to the poll, which does not run in
    // this test.
    EXPECT_EQ(ItemExecute({0, 6, 0, 0}), 0);
    EXPECT_EQ(image().resetPending, 1);

    image().resetPending = 0;
    image().eStop = 1;
    loopback.set_emergency_stop(true);
    EXPECT_EQ(ItemExecute({0, 6, 0, 0}), NC_ERR_ESTOP);
    EXPECT_EQ(image().resetPending, 0);

    // An unreachable controller: three tries a second apart, then nothing.
    loopback.go_silent(true);
    // The emergency stop is still set from above, yet the result is now 0 and not NC_ERR_ESTOP:
    // the lost link decides first.
    image().connected = 0;
    const uint64_t before = clock.now_ms();
    EXPECT_EQ(ItemExecute({0, 6, 0, 0}), 0);
    // Three waits of 1000 ms, measured on the manual clock.
    EXPECT_GE(clock.now_ms() - before, 3000u);
    EXPECT_EQ(image().resetPending, 0);
}

}  // namespace
}  // namespace nolvex

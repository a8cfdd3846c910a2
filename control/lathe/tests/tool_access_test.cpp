// The kernel's tool look-ups in the lathe edition, answered by the lathe
// tool library server through the edition's holders.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/lathe/lathe_tool_access.h"
#include "control/lathe/tests/failing_library.h"
#include "control/lathe/tool_library_client.h"
#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"

namespace lathe {
namespace {

// Covers a usable station, station 0, a station above the changer's 8, and the last station. The
// gaps, such as tool 4, are numbers inside the library with no section of their own.
constexpr const char* kLibraryText =
    "[Tool03]\nType=2\nDesc=Rougher\nStation=3\nOffsetZ=-1.25\nOffsetX=0.5\n"
    "[Tool05]\nType=2\nDesc=No station\nStation=0\n"
    "[Tool07]\nType=2\nDesc=Beyond the turret\nStation=9\n"
    "[Tool20]\nType=2\nDesc=Last\nStation=8\nOffsetZ=2\nOffsetX=-3\n";

class LatheToolAccess : public ::testing::Test {
protected:
    // The cache outlives a single test, so it is emptied before each one.
    void SetUp() override {
        platform::profile_cache_clear();
        changer_.stationCount = 8;
        ctx_.toolChanger = &changer_;
    }
    void TearDown() override {
        ctx_.toolChanger = nullptr;  // the changer is the fixture's
        reset_kernel_services();
    }
    // Writes the text, reads it through the real server and installs the result as the kernel's
    // source of tools. The cache is cleared after writing so that the server reads the new text.
    std::shared_ptr<CTToolLibrary> read(const std::string& text) {
        platform::test::write_bytes(folder_ / "Tools.INI", text);
        platform::profile_cache_clear();
        auto library = std::make_shared<CTToolLibrary>();
        EXPECT_FALSE(library->IsEmpty()) << "the lathe tool library server is not registered";
        EXPECT_TRUE(library->ReadLibrary((folder_ / "Tools.INI").string()));
        install_lathe_tool_access(kernel_services(), library);
        return library;
    }

    platform::test::TempFolder folder_;
    CATC changer_;
    ControlContext ctx_;
};

// Stations count from 1 in the file and from 0 in the answer, so 3 becomes 2 and 8 becomes 7. A
// station of 0 or above the changer's 8 answers 0 but leaves the tool valid.
TEST_F(LatheToolAccess, CountValidAndStationsFollowTheLathe) {
    read(kLibraryText);
    EXPECT_EQ(ctl_tool_count(&ctx_), 20);  // 21 tools, numbers 0..20
    struct Case {
        int tool;
        bool valid;
        int station;
    } cases[] = {
        {0, false, 0},   // no tool: station 0, not the mill's 4096
        {3, true, 2},    // station 3 of 8
        {5, true, 0},    // station 0
        {7, true, 0},    // station 9 above the changer's 8
        {20, true, 7},   // the last number
        {21, false, 0},  // beyond the library
        {-1, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ctl_tool_valid(&ctx_, c.tool), c.valid) << c.tool;
        // A negative number is tried only for validity; its station is not asked for.
        if (c.tool >= 0) {
            EXPECT_EQ(ctl_tool_station(&ctx_, c.tool), c.station) << c.tool;
        }
    }
}

TEST_F(LatheToolAccess, OffsetsAreZOnAxisZeroAndXOnAxisOne) {
    read(kLibraryText);
    struct Case {
        int tool;
        double z, x;
    } cases[] = {{3, -1.25, 0.5}, {20, 2.0, -3.0}, {4, 0.0, 0.0}, {21, 0.0, 0.0}, {400, 0.0, 0.0}};
    for (const Case& c : cases) {
        // Starting from 9 shows an element that was never written, which starting from 0 would
        // hide.
        double point[4] = {9, 9, 9, 9};
        ctl_tool_length_point(&ctx_, c.tool, point);
        EXPECT_DOUBLE_EQ(point[0], c.z) << c.tool;
        EXPECT_DOUBLE_EQ(point[1], c.x) << c.tool;
        EXPECT_DOUBLE_EQ(point[2], 0.0) << c.tool;
        EXPECT_DOUBLE_EQ(point[3], 0.0) << c.tool;
    }
    EXPECT_EQ(ctl_max_axes(), 3);
}

// Nothing is installed here, so the kernel's own defaults answer. That holds in any test order
// because TearDown resets the services.
TEST_F(LatheToolAccess, MillAnswersStayWithoutTheLathe) {
    EXPECT_EQ(ctl_tool_station(&ctx_, 0), 4096);
    EXPECT_EQ(ctl_max_axes(), 4);
}

// The holder throws ComError on each failure, and the kernel look-ups must turn that into "no
// tool": count 0, not valid, station 0 and a zero point.
TEST_F(LatheToolAccess, ServerFaultsAnswerNoToolInsteadOfEndingTheProgram) {
    auto failing = std::make_shared<CTToolLibrary>(std::make_shared<testing::FailingLibrary>());
    install_lathe_tool_access(kernel_services(), failing);
    EXPECT_EQ(ctl_tool_count(&ctx_), 0);
    EXPECT_FALSE(ctl_tool_valid(&ctx_, 3));
    EXPECT_EQ(ctl_tool_station(&ctx_, 3), 0);
    double point[4] = {9, 9, 9, 9};
    ctl_tool_length_point(&ctx_, 3, point);
    for (double value : point) EXPECT_DOUBLE_EQ(value, 0.0);

    // No library object at all answers the same.
    install_lathe_tool_access(kernel_services(), nullptr);
    EXPECT_EQ(ctl_tool_count(&ctx_), 0);
    EXPECT_FALSE(ctl_tool_valid(&ctx_, 1));
}

TEST(LatheToolHolders, EmptyHoldersAndFailuresRaiseTheirCode) {
    // The explicit null pointer makes an empty holder; the default constructor would try to create
    // the server object.
    CTToolLibrary empty{std::shared_ptr<turnkit::ITToolLibrary>()};
    // FAIL runs only if nothing was thrown, so a call that quietly succeeds cannot pass the test.
    try {
        empty.LibrarySize();
        FAIL() << "an empty holder answered";
    } catch (const ComError& error) {
        EXPECT_EQ(error.code(), platform::com::E_POINTER);
    }
    CTToolLibrary failing(std::make_shared<testing::FailingLibrary>());
    try {
        failing.ReadLibrary("Tools.INI");
        FAIL() << "a failed read answered";
    } catch (const ComError& error) {
        EXPECT_EQ(error.code(), platform::com::E_FAIL);
        EXPECT_EQ(error.interfaceId(), turnkit::kIidITToolLibrary);
    }
    CTTool none;
    // Attaching nothing is reported by the return value; the exception comes only when the empty
    // holder is used.
    EXPECT_FALSE(none.Attach(nullptr));
    EXPECT_THROW(none.Valid(), ComError);
}

}  // namespace
}  // namespace lathe

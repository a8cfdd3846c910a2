// The binding and the solid player against a stand-in engine that keeps a
// journal of its calls, and against a library that is not there.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "control/verify/preview_binding.h"
#include "control/verify/solid_player.h"
#include "platform/dynlib/dynamic_library.h"

namespace verify {
namespace {

namespace fs = std::filesystem;

// Stands in for a real view. The width of 5 is chosen to lie below the least width the open passes
// on, so the journal shows 10, while the height of 300 goes through unchanged.
class Window : public PlayerWindow {
public:
    int ClientWidth() const override { return 5; }
    int ClientHeight() const override { return 300; }
    void Invalidate(int, int, int, int) override { ++invalidated; }
    void* EngineSurface() override { return this; }
    int invalidated = 0;
};

class PreviewBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("preview_binding_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        set_solid_engine_factory(default_solid_engine_factory());
        binding().SetLibraryName("FAKEPREVIEW.DLL");
        binding().showMessage = [this](unsigned id) { messages_.push_back(id); };
        journalLibrary_ = platform::DynamicLibrary::load("FAKEPREVIEW.DLL");
        ASSERT_TRUE(journalLibrary_) << journalLibrary_.error();
        // Throws away what is already in the journal, so that each test starts from an empty one.
        Journal();
    }
    void TearDown() override {
        binding().CloseAndUnload();
        binding().SetLibraryName("PREVIEW.DLL");
        // The callback captures this fixture and must not outlive it.
        binding().showMessage = nullptr;
        fs::remove_all(folder_);
    }
    static PreviewBinding& binding() { return PreviewBinding::Instance(); }
    // Reading empties the journal: a call returns only the lines added since the call before.
    // Tests therefore call it once just to drop the lines of their preparation.
    std::string Journal() const { return journalLibrary_.symbol<const char* (*)()>("FakePreviewJournal")(); }
    std::string Folder() const { return folder_.string() + "/"; }
    // A solid player opened on the window with a 4 x 5 stock.
    std::unique_ptr<CSolidPlayer> OpenPlayer(Vec3 stock = {4, 5, 1}) {
        auto player = std::make_unique<CSolidPlayer>();
        player->SetDataFolder(Folder());
        VerifySettings settings;
        settings.stockSize = stock;
        settings.viewTheta = 30;
        settings.viewPhi = 70;
        player->CopySetup(settings);
        player->SetInitialTool({4, 4, 0, 3, 10, 0, 90});
        // Kept in a member because the player is what gets returned; the starting value of -1
        // differs from both results of an open, 0 and 1.
        opened_ = player->Open(&window_);
        return player;
    }

    fs::path folder_;
    platform::DynamicLibrary journalLibrary_;
    std::vector<unsigned> messages_;
    Window window_;
    int opened_ = -1;
};

TEST_F(PreviewBindingTest, OpenWritesTheSetupFileOpensTheEngineAndDefinesTheInitialTool) {
    auto player = OpenPlayer();
    EXPECT_EQ(opened_, 1);
    EXPECT_TRUE(player->IsOpened());
    std::ifstream setup(folder_ / "PREVIEW.RVP");
    std::stringstream text;
    text << setup.rdbuf();
    EXPECT_EQ(text.str().substr(0, 14), "0 24003 0 0 9\n");
    // Full paths in the data folder; the angles -(theta + 90) and phi; the
    // narrow window raised to 10; the tool limited to 2.5 and 8.
    EXPECT_EQ(Journal(), "view -120 70\nopen " + Folder() + "PREVIEW.PRJ window 10 300\n" +
                             "1 20004 T4 1 2.5 0 0 0 90 0 8 2.5 8 1 0 0 0 0\n");
    // The initial tool took number 1, so these moves are 2 and 3. A rapid is sent as 7001, the
    // same code as a feed further down, and a positioning move as 7000.
    const double p[3] = {1, 2, -0.5};
    EXPECT_EQ(player->Rapid(p, 7), 1);
    EXPECT_EQ(player->MoveTo(p, 7), 1);
    EXPECT_EQ(Journal(), "2 7001 1 2 -0.5\n3 7000 1 2 -0.5\n");
    EXPECT_GT(window_.invalidated, 0);

    // Each open starts the numbers again.
    player->Open(&window_);
    // Opening again closes the engine first. Only the beginning is compared, but the read also
    // clears the new tool line, which leaves the feed alone in the next journal.
    EXPECT_EQ(Journal().find("close\nview -120 70\nopen "), 0u);
    player->Feed(p, 7);
    EXPECT_EQ(Journal(), "2 7001 1 2 -0.5\n");
}

// The diameter of 3 comes down to 2 on a 4 x 2 stock and to 2.5 on the 4 x 5 stock above: half the
// longer side in both cases. The length of 1 stays.
TEST_F(PreviewBindingTest, ToolIsLimitedByTheStock) {
    auto player = OpenPlayer({4, 2, 1});
    Journal();
    player->Tool({1, 1, 1, 3, 1, 0, 90});
    EXPECT_EQ(Journal(), "2 20001 T1 2 2 0 0 0 90 0 1 2 1 1 0 0 0 0\n");
}

// Arc is given no start, so the player must remember the feed's end. From (0, 1) with offset (1,
// 0) the centre is (1, 1); start and end coincide, which makes a full circle, sent as two halves
// by way of (2, 1).
TEST_F(PreviewBindingTest, ArcStartsAtTheLastPositionSent) {
    auto player = OpenPlayer();
    const double start[3] = {0, 1, 0}, end[3] = {0, 1, 0}, offsets[3] = {1, 0, 0};
    player->Feed(start, 7);
    Journal();
    EXPECT_EQ(player->Arc(end, offsets, 7, 0, false), 1);
    EXPECT_EQ(Journal(), "3 7172 1 1 0 2 1 0\n4 7172 1 1 0 0 1 0\n");
}

// Both failures must come back as a plain 0, with no exception reaching the caller, and must not
// stick: the move to X 1 that follows succeeds.
TEST_F(PreviewBindingTest, RefusedOrThrowingLinesFailTheOperation) {
    auto player = OpenPlayer();
    const double refused[3] = {666, 0, 0}, thrown[3] = {777, 0, 0}, fine[3] = {1, 0, 0};
    EXPECT_EQ(player->Feed(refused, 7), 0);
    EXPECT_EQ(player->Feed(thrown, 7), 0);
    EXPECT_EQ(player->Feed(fine, 7), 1);
}

TEST_F(PreviewBindingTest, MissingLibraryShowsItsMessageAndTheOpenFails) {
    binding().SetLibraryName("NOSUCHPREVIEW.DLL");
    auto player = OpenPlayer();
    EXPECT_EQ(opened_, 0);
    EXPECT_TRUE(player->IsOpened());  // set in any case
    // Comparing the whole list proves that the message appeared exactly once.
    EXPECT_EQ(messages_, std::vector<unsigned>{IDS_PREVIEW_LOAD_ERROR});
    const double p[3] = {1, 0, 0};
    EXPECT_EQ(player->Feed(p, 7), 0);
}

// The empty journal shows that the open gives up before it makes any call to the engine.
TEST_F(PreviewBindingTest, UnwritableDataFolderFailsTheOpen) {
    auto player = std::make_unique<CSolidPlayer>();
    player->SetDataFolder(Folder() + "missing/");
    EXPECT_EQ(player->Open(&window_), 0);
    EXPECT_EQ(Journal(), "");
}

// The journal is cleared first, so the close can only come from the destructor.
TEST_F(PreviewBindingTest, DestroyingThePlayerClosesAndUnloads) {
    auto player = OpenPlayer();
    Journal();
    player.reset();
    EXPECT_FALSE(binding().IsBound());
    EXPECT_EQ(Journal(), "close\n");
}

}  // namespace
}  // namespace verify

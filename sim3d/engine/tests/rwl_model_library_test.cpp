#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/files/files.h"
#include "sim3d/engine/resource_dir.h"
#include "sim3d/engine/rwl_model_library.h"
#include "sim3d/engine/tests/engine_fixture.h"
#include "sim3d/render/rwl.h"

namespace ko3d::test {
namespace {

namespace fs = std::filesystem;

// The resource folder probe through the scene library's own model reader.
class RwlResourceProbe : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(RwOpen("NullDevice"), 1);
        std::string pattern = ::testing::TempDir() + "ko3d_probe_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
        engine().hostFolder = folder;
        engine().models = &models;
    }
    void TearDown() override {
        // Closes the library before the folder its models were read from is deleted.
        RwClose();
        std::error_code ec;
        fs::remove_all(folder, ec);
        EngineFixture::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        fs::create_directories(fs::path(folder + name).parent_path());
        ASSERT_FALSE(platform::atomic_write_file(folder + name, text));
    }

    std::string folder;
    RwlModelLibrary models;
};

TEST_F(RwlResourceProbe, AFolderCountsOnlyWhenItsProbeModelReads) {
    write("RESOURCE/analog.rwx", "ClumpBegin\n  Block 0.1 0.1 0.1\nClumpEnd\n");
    LocateResourceDir();
    EXPECT_EQ(GetResourceDir(), folder + "RESOURCE");
    EXPECT_TRUE(host.boxes.empty());
    char path[512];
    // Asks the library itself for its path, which shows that the folder was passed on and not
    // merely remembered by the engine.
    RwGetShapePath(path, sizeof path);
    EXPECT_EQ(std::string(path), folder + "RESOURCE") << "models are then read from that folder";

    // The block has one size instead of three and ClumpEnd is missing. The file still exists, so
    // only reading it can reveal the problem.
    write("RESOURCE/analog.rwx", "ClumpBegin\n  Block 0.1\n");  // truncated
    LocateResourceDir();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Can't locate the RESOURCE directory (" + folder + "RESOURCE).");
}

}  // namespace
}  // namespace ko3d::test

/*
 * Checks how the engine picks its texts and its resource folder from files in the host program's
 * folder. Each test gets a temporary folder, writes language files, settings or probe models into
 * it, and then calls LoadLanguageSettings, which has to run again after each change for the engine
 * to take it up. Results are read back through the engine's lookups, the replies and boxes kept by
 * the recording host, the paths handed to the model library, and the error file on disk.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/writable.h"
#include "platform/profile/profile.h"
#include "sim3d/engine/resource_strings.h"
#include "sim3d/engine/language.h"
#include "sim3d/engine/resource_dir.h"
#include "sim3d/engine/tests/engine_fixture.h"

namespace ko3d::test {
namespace {

namespace fs = std::filesystem;

// Stands in for the model reader: it keeps the folders it is given and lets a test decide through
// loads whether a probe model counts as readable.
class RecordingModels : public ModelLibrary {
public:
    std::vector<std::string> paths;
    bool loads = true;
    void set_model_path(const std::string& path) override { paths.push_back(path); }
    bool probe_model(const std::string&) override { return loads; }
};

// A host program's folder of its own for each test.
class HostFolder : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string pattern = ::testing::TempDir() + "ko3d_host_XXXXXX";
        // mkdtemp writes the generated name over the X's in place, so pattern holds the real
        // folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The trailing slash matters because the tests join file names to folder by plain
        // concatenation.
        folder = pattern + "/";
        engine().hostFolder = folder;
        engine().models = &models;
        platform::profile_cache_clear();
    }
    void TearDown() override {
        // A test may have installed a check that captures this fixture, so it has to go before the
        // fixture is destroyed.
        platform::set_folder_writable_check({});
        // With an error_code, remove_all reports a failure instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(folder, ec);
        EngineFixture::TearDown();
    }
    // Creates missing parent folders first, so a name may contain subfolders. The writer's result
    // converts to true on failure, hence ASSERT_FALSE.
    void write(const std::string& name, const std::string& text) {
        fs::create_directories(fs::path(folder + name).parent_path());
        ASSERT_FALSE(platform::atomic_write_file(folder + name, text));
    }
    // The result of read_file is ignored, so a file that can't be read shows up as a text mismatch
    // in the caller.
    std::string read(const std::string& path) {
        std::string text;
        platform::read_file(path, text);
        return text;
    }

    std::string folder;
    RecordingModels models;
};

TEST_F(HostFolder, WithoutALanguageFileTextsAreTheirKeys) {
    LoadLanguageSettings();
    EXPECT_TRUE(engine().languageFile.empty());
    const LanguageText text = GetLanguageString(kApplicationStrings, "CannotProcess");
    EXPECT_FALSE(text.lookedUp);
    EXPECT_EQ(text.text, "CannotProcess");
}

TEST_F(HostFolder, TheLanguageIsEnglishUnlessLanguageIniSaysOtherwise) {
    write("Ko3DSim.ENG", "[ApplicationStrings]\nCannotProcess=English %s\n");
    write("Ko3DSim.DEU", "[ApplicationStrings]\nCannotProcess=Deutsch %s\n");
    LoadLanguageSettings();
    EXPECT_EQ(ApplicationString("CannotProcess"), "English %s");
    // Both language files stay in place, so only the setting in language.ini can account for the
    // change of text.
    write("language.ini", "[GENERAL]\nAPPLICATIONLANGUAGE=DEU\n");
    LoadLanguageSettings();
    EXPECT_EQ(ApplicationString("CannotProcess"), "Deutsch %s");
}

TEST_F(HostFolder, AMissingKeyIsLoggedInTheErrorFile) {
    write("Ko3DSim.ENG", "[ApplicationStrings]\nCannotProcess=x\n");
    LoadLanguageSettings();
    EXPECT_EQ(ApplicationString("NoSuchKey"), "String not found");
    EXPECT_EQ(read(folder + "Ko3DSim.ERR"), "String not found in Section [ApplicationStrings] in Key - NoSuchKey\n");

    // A host folder the user may not write: the log goes to the user's data folder.
    engine().userDataFolder = folder + "user/";
    // rfind with start 0 is a prefix test: only paths beginning with the user folder count as
    // writable, which rules out the host folder itself.
    platform::set_folder_writable_check(
        [this](const fs::path& f) { return f.string().rfind(folder + "user", 0) == 0; });
    ApplicationString("Other");
    EXPECT_EQ(read(folder + "user/Ko3DSim.ERR"), "String not found in Section [ApplicationStrings] in Key - Other\n");
}

// The language file supplies the format. Both %s are filled, the second with nothing, which leaves
// two spaces, while %n comes through as plain text.
TEST_F(HostFolder, LanguageTextsAsFormatsFillOnlyTheirText) {
    write("Ko3DSim.ENG", "[ApplicationStrings]\nCannotProcess=Refused %s %s %n\n");
    LoadLanguageSettings();
    send("SETAXISTOZERO 1 5");
    EXPECT_EQ(host.replies, std::vector<std::string>{"LINEMSG Refused SETAXISTOZERO 1 5  %n"});
    host.replies.clear();
    send("SETAXISTOZERO 1 7");
    EXPECT_TRUE(host.replies.empty());
}

TEST_F(HostFolder, TheResourceFolderIsTheFirstCandidateWithItsProbe) {
    LoadLanguageSettings();
    EXPECT_TRUE(GetResourceDir().empty());  // silent without one
    EXPECT_TRUE(host.boxes.empty());

    // Written in lower case but expected back in upper case below: the search ignores case, and
    // the result keeps the spelling the engine asked for.
    write("windows/corvane/resource/analog.rwx", "");
    engine().windowsFolder = folder + "windows";
    LoadLanguageSettings();
    EXPECT_EQ(GetResourceDir(), folder + "windows/CORVANE/RESOURCE");

    // The folder under windows still exists, so this step shows that the host's own RESOURCE
    // folder goes before it.
    write("RESOURCE/ANALOG.RWX", "");
    write("RESOURCE/BOX.BMP", "");
    LoadLanguageSettings();
    EXPECT_EQ(GetResourceDir(), folder + "RESOURCE");
    EXPECT_EQ(models.paths.back(), folder + "RESOURCE");
    EXPECT_EQ(ResourceFileExists("box.bmp"), 1);
    EXPECT_EQ(ResourceFileExists("NONE.BMP"), 0);

    // Open3D's reserved value 1001 takes the scene file's own folder first.
    write("cell.3dc", "[Loading]\nResource=" + folder + "models\n");
    write("models/ANALOG.RWX", "");
    engine().open3dSceneFile = folder + "cell.3dc";
    engine().open3dReserved = 1001;
    LoadLanguageSettings();
    EXPECT_EQ(GetResourceDir(), folder + "models");
}

TEST_F(HostFolder, AFolderWhoseProbeDoesNotLoadIsReported) {
    write("RESOURCE/ANALOG.RWX", "not a model");
    models.loads = false;
    LoadLanguageSettings();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Can't locate the RESOURCE directory (" + folder + "RESOURCE).");
    EXPECT_EQ(host.boxes[0].caption, "Ko3DSim");
}

TEST(ResourceStrings, KnownIdsGiveTheirTextAndUnknownOnesABoxAndNothing) {
    RecordingHost host;
    engine().host = &host;
    EXPECT_STREQ(LoadResString(222), "XYZ P R: ");
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_STREQ(LoadResString(9999), "");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Error Load String");
    EXPECT_EQ(host.boxes[0].caption, "Ko3DSim");
    EXPECT_EQ(host.boxes[0].style, SimBoxStyle::error);
    // The host is a local of this test, so the engine must not keep its address.
    engine().host = nullptr;
}

}  // namespace
}  // namespace ko3d::test

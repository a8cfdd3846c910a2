/*
 * Builds packages from the sample platform and reads back the archive, its manifest and its
 * install descriptor. A test usually calls prepare(), adjusts the options and then calls build(),
 * whose callback stands in for writing the medium. Anything that changes option files on disk has
 * to come before prepare(), since that is when the options are loaded. The manifest and the
 * descriptor are opened anew for each look, so they show the latest build.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Kitwright/core/package_build.h"
#include "Kitwright/core/tests/kit_fixture.h"

namespace kitwright {
namespace {

namespace fs = std::filesystem;
using testing::KitFixture;
using testing::TempTree;

class PackageBuild : public KitFixture {
protected:
    std::string archive() const { return prog() + "123-11AA-1234/"; }
    // A missing file, section or key reads as an empty string, so a failed build shows up as a
    // failed comparison.
    std::string manifest(const char* section, const char* key) const {
        return platform::ProfileFile((archive() + "Manifest.ini").c_str()).GetString(section, key, "");
    }
    bool build(BuildMode mode = BuildMode::kArchiveOnly, long medium = 0) {
        NoProgress progress;
        // The callback returns the given code without writing anything, which lets a test play a
        // medium that fails.
        return build_package(app(), mode, 'A', progress, [&](BuildMode, const std::string&, char) { return medium; });
    }
    // The pages before the build: controller chosen, descriptor made.
    void prepare() {
        // The order matters: selecting the platform loads the options, install() marks one of
        // them, and the descriptor and the saved options are then made from that choice.
        on_platform();
        install("KitSimCtl");
        ASSERT_TRUE(create_machine_mci(app()));
        ASSERT_EQ(app().Manager().SaveOptions(1), 0);
    }
    // An option whose file list names `file`.
    void add_option_with_file(const std::string& file) {
        // Writes a new option into the platform folder. It is found only if this runs before
        // prepare(), and the test must still install it.
        TempTree::write_to(
            platform_folder() + "Options/KitExtra.mop",
            "[Info]\nGroup=Extra\nPlatform=KitMill3\nFriendlyName=Extra\nHelpText=x\nFiles=" + file + "\n");
    }
    std::vector<std::string> archived_files() const {
        std::vector<std::string> files;
        // File numbers start at 0, so a Count of 6 means File0 to File5. A missing Count becomes 0
        // and gives an empty list.
        for (int j = 0, count = std::atoi(manifest("Files", "Count").c_str()); j < count; ++j)
            files.push_back(manifest("Files", ("File" + std::to_string(j)).c_str()));
        return files;
    }
    std::vector<std::string> descriptor_actions() const {
        const platform::ProfileFile mci((archive() + "Machine.MCI").c_str());
        std::vector<std::string> actions;
        // Actions carry no count, so the first missing number ends the list; a gap in the
        // numbering would hide whatever follows.
        for (int j = 0;; ++j) {
            const std::string action = mci.GetString("Option1", ("Action" + std::to_string(j)).c_str(), "");
            if (action.empty()) return actions;
            actions.push_back(action);
        }
    }
};

TEST_F(PackageBuild, ArchivesTheChosenOptionsWithManifestAndDescriptor) {
    prepare();
    ASSERT_TRUE(build());
    EXPECT_EQ(manifest("Details", "SN"), "123-11AA-1234");
    EXPECT_EQ(manifest("Details", "Platform"), "KitMill3");
    // Three base files (Machine.MCI, Machine.mcf, Machine.mcf.Fact), the platform's own .mop, and
    // the controller's .mop and .ini make six. Counting from 0, the platform's .mop is therefore
    // Action3 and the controller's .ini is File5.
    EXPECT_EQ(manifest("Files", "Count"), "6");
    for (const char* file : {"Machine.MCI", "Machine.mcf", "Machine.mcf.Fact", "Options/KitMill3.mop",
                             "Options/KitSimCtl.mop", "Options/KitSimCtl.ini"})
        EXPECT_TRUE(fs::exists(archive() + file)) << file;
    EXPECT_FALSE(fs::exists(archive() + "LSAxis0.LEC"));
    const platform::ProfileFile mci((archive() + "Machine.MCI").c_str());
    EXPECT_EQ(mci.GetString("Settings", "SN", ""), "123-11AA-1234");
    EXPECT_EQ(mci.GetString("Option1", "Action0", ""), "COPY_SN,Machine.MCI");
    // Names in subfolders are stored with backslashes, in the descriptor and
    // the manifest alike.
    EXPECT_EQ(mci.GetString("Option1", "Action3", ""), "COPY_SN,Options\\KitMill3.mop");
    EXPECT_EQ(manifest("Files", "File5"), "Options\\KitSimCtl.ini");
    EXPECT_EQ(mci.GetString("Option2", "Name", ""), "Kit Training Mill");
    EXPECT_EQ(mci.GetString("Option3", "Name", ""), "Simulated controller");
}

TEST_F(PackageBuild, ABarePackageHoldsTheThreeBaseFiles) {
    prepare();
    uninstall("KitSimCtl");
    // The platform is itself an installed option with a file of its own. Removing both options
    // takes three of the six files away and leaves the base files.
    uninstall("KitMill3");
    ASSERT_TRUE(build());
    EXPECT_EQ(manifest("Files", "Count"), "3");
}

TEST_F(PackageBuild, LeadScrewFilesOnlyForAnInstalledCompensationOption) {
    prepare();
    // Offered to the customer but not installed: enough for HasOptionInGroup, not enough for the
    // lead-screw files to be archived.
    app().made_available = {"KitLSComp"};
    EXPECT_TRUE(app().HasOptionInGroup("LSComp"));
    // Copied before the first build, so their absence from that archive is due to the option not
    // being installed.
    ASSERT_TRUE(copy_leadscrew_files(app(), platform_folder() + "LeadScrew/"));
    ASSERT_TRUE(build());
    EXPECT_FALSE(fs::exists(archive() + "LSAxis0.LEC"));
    EXPECT_TRUE(fs::exists(archive() + "Options/KitLSComp.mop"));  // offered, so its file goes along

    messages.answers = {shell::IDYES};  // the archive exists: purge it
    install("KitLSComp");
    ASSERT_TRUE(build());
    for (const char* file : {"LSAxis0.LEC", "LSAxis1.LEC", "LSAxis2.LEC"}) EXPECT_TRUE(fs::exists(archive() + file));
    EXPECT_EQ(manifest("Files", "Desc0"), "Laser Comp Files");
}

TEST_F(PackageBuild, FailuresShowTheirMessageAndLeaveNoArchive) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture the test and receive it as an
        // argument.
        void (*spoil)(PackageBuild&);
        const char* message;
    };
    const Case cases[] = {
        {"option file missing", [](PackageBuild& t) { fs::remove(t.platform_folder() + "Options/KitSimCtl.ini"); },
         "Error - Missing Option File 'KitSimCtl.ini'"},
        {"option library missing",
         [](PackageBuild& t) {
             // The option names its library without an extension, while the expected message names
             // Gone.DLL.
             TempTree::write_to(t.platform_folder() + "Options/KitFeed.mop",
                                "[Info]\nGroup=Feed\nPlatform=KitMill3\nOptDLL=Gone\n");
         },
         "Error - Missing Option DLL 'Gone.DLL'"},
    };
    for (const Case& c : cases) {
        TempTree fresh;
        messages.shown.clear();
        // The old application goes before its platform folder is replaced, so prepare() makes a
        // new one that reads the spoiled files.
        app_.reset();
        fs::remove_all(prog() + "+KitMill3");
        fs::copy(fs::path(KITWRIGHT_SAMPLE_DIR) / "+KitMill3", prog() + "+KitMill3", fs::copy_options::recursive);
        // Has to precede prepare(), which loads the option files.
        c.spoil(*this);
        prepare();
        // Needed by the second case only; the first fails on the controller that prepare()
        // installs.
        install("KitFeed");
        EXPECT_FALSE(build()) << c.what;
        EXPECT_TRUE(messages.saw(c.message)) << c.what;
        EXPECT_TRUE(messages.saw("Error Creating Configuration Disk.")) << c.what;
        EXPECT_FALSE(fs::exists(archive())) << c.what;
    }
}

TEST_F(PackageBuild, AnOptionFileReachingOutOfThePlatformFolderIsMissing) {
    // Its name begins with the platform folder, but ".." leads out of it: the
    // archive would get a file beside itself and the descriptor a name the
    // installer refuses.
    TempTree::write_to(prog() + "Shared/common.ini", "x=1\n");
    // Seen from Options, the name leads to Shared beside the platform folder. Carried over to the
    // archive it would land here, beside the serial number's folder, so this file's content
    // reveals an overwrite.
    TempTree::write_to(tree.path("archives/Shared/common.ini"), "kept\n");
    add_option_with_file("../../Shared/common.ini");
    prepare();
    // Set after prepare(), because starting the application chooses an archive root of its own.
    app().archive_root = tree.path("archives") + "/";
    install("KitExtra");
    EXPECT_FALSE(build());
    EXPECT_TRUE(messages.saw("Error - Missing Option File '../../Shared/common.ini'"));
    EXPECT_TRUE(messages.saw("Error Creating Configuration Disk."));
    EXPECT_EQ(TempTree::read(tree.path("archives/Shared/common.ini")), "kept\n");
    EXPECT_FALSE(fs::exists(tree.path("archives/123-11AA-1234")));
}

TEST_F(PackageBuild, AnOptionFileNamedThroughDotDotInsideThePlatformFolderKeepsItsPlainName) {
    // Taken from Options, "../LeadScrew/LSAxis0.LEC" comes to LeadScrew/LSAxis0.LEC, still inside
    // the platform folder, so it is archived under that shorter name.
    add_option_with_file("../LeadScrew/LSAxis0.LEC");
    prepare();
    install("KitExtra");
    ASSERT_TRUE(build());
    EXPECT_THAT(archived_files(), ::testing::Contains("LeadScrew\\LSAxis0.LEC"));
    EXPECT_THAT(descriptor_actions(), ::testing::Contains("COPY_SN,LeadScrew\\LSAxis0.LEC"));
    EXPECT_TRUE(fs::exists(archive() + "LeadScrew/LSAxis0.LEC"));
}

TEST_F(PackageBuild, TheProgramFolderMayBeSpelledAnyWay) {
    // The option manager collapses the spelling of the names it returns; the
    // platform folder comes from the program folder as given.
    for (const std::string& spelling : {prog() + "/", tree.path() + "//prog/", tree.path("prog/./"),
                                        tree.path("prog/."), tree.path("prog/../prog")}) {
        messages.shown.clear();
        // Removes the previous round's archive, so the build does not stop to ask about purging
        // it.
        fs::remove_all(archive());
        app_ = std::make_unique<CKitwrightApp>(KitwrightEnvironment{spelling, tree.path("user"), {}});
        ASSERT_TRUE(app().Start()) << spelling;
        ASSERT_EQ(app().Platforms().size(), 1u) << spelling;
        // The folder is taken from the application's own list, not from platform_folder() as
        // on_platform() does, so the spelling under test is carried through to the build.
        ASSERT_EQ(app().SelectPlatform(app().Platforms()[0].folder), 0) << spelling;
        app().Manager().put_Platform("KitMill3");
        app().model = "KitMill3";
        app().serial_number = "123-11AA-1234";
        install("KitSimCtl");
        ASSERT_TRUE(create_machine_mci(app())) << spelling;
        ASSERT_EQ(app().Manager().SaveOptions(1), 0) << spelling;
        EXPECT_TRUE(build()) << spelling << ": " << (messages.shown.empty() ? "" : messages.shown.front());
        EXPECT_THAT(archived_files(), ::testing::Contains("Options\\KitSimCtl.mop")) << spelling;
    }
}

TEST_F(PackageBuild, AFailedDiskKeepsTheFinishedArchive) {
    prepare();
    // The archive is complete before the medium is written, so a failure there makes build() false
    // but leaves all six files listed.
    EXPECT_FALSE(build(BuildMode::kConfigDisk, platform::com::E_FAIL));
    EXPECT_TRUE(messages.saw("Error Creating Configuration Disk."));
    EXPECT_EQ(manifest("Files", "Count"), "6");
}

TEST_F(PackageBuild, DescriptorTemplateOfAnotherVersionIsRefused) {
    on_platform();
    // Replaced after the start, just before the descriptor is made from it. The message has to
    // name both versions, 0x200 and 0x300.
    TempTree::write_to(prog() + "Default.MCI", "[MCI]\nVersion=0x200\n");
    EXPECT_FALSE(create_machine_mci(app()));
    EXPECT_TRUE(messages.saw("0x200"));
    EXPECT_TRUE(messages.saw("0x300"));
}

}  // namespace
}  // namespace kitwright

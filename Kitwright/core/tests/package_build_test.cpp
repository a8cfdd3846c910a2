#include <gtest/gtest.h>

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
    std::string manifest(const char* section, const char* key) const {
        return platform::ProfileFile((archive() + "Manifest.ini").c_str()).GetString(section, key, "");
    }
    bool build(BuildMode mode = BuildMode::kArchiveOnly, long medium = 0) {
        NoProgress progress;
        return build_package(app(), mode, 'A', progress, [&](BuildMode, const std::string&, char) { return medium; });
    }
    // The pages before the build: controller chosen, descriptor made.
    void prepare() {
        on_platform();
        install("KitSimCtl");
        ASSERT_TRUE(create_machine_mci(app()));
        ASSERT_EQ(app().Manager().SaveOptions(1), 0);
    }
};

TEST_F(PackageBuild, ArchivesTheChosenOptionsWithManifestAndDescriptor) {
    prepare();
    ASSERT_TRUE(build());
    EXPECT_EQ(manifest("Details", "SN"), "123-11AA-1234");
    EXPECT_EQ(manifest("Details", "Platform"), "KitMill3");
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
    uninstall("KitMill3");
    ASSERT_TRUE(build());
    EXPECT_EQ(manifest("Files", "Count"), "3");
}

TEST_F(PackageBuild, LeadScrewFilesOnlyForAnInstalledCompensationOption) {
    prepare();
    app().made_available = {"KitLSComp"};
    EXPECT_TRUE(app().HasOptionInGroup("LSComp"));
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
        void (*spoil)(PackageBuild&);
        const char* message;
    };
    const Case cases[] = {
        {"option file missing", [](PackageBuild& t) { fs::remove(t.platform_folder() + "Options/KitSimCtl.ini"); },
         "Error - Missing Option File 'KitSimCtl.ini'"},
        {"option library missing",
         [](PackageBuild& t) {
             TempTree::write_to(t.platform_folder() + "Options/KitFeed.mop",
                                "[Info]\nGroup=Feed\nPlatform=KitMill3\nOptDLL=Gone\n");
         },
         "Error - Missing Option DLL 'Gone.DLL'"},
    };
    for (const Case& c : cases) {
        TempTree fresh;
        messages.shown.clear();
        app_.reset();
        fs::remove_all(prog() + "+KitMill3");
        fs::copy(fs::path(KITWRIGHT_SAMPLE_DIR) / "+KitMill3", prog() + "+KitMill3", fs::copy_options::recursive);
        c.spoil(*this);
        prepare();
        install("KitFeed");
        EXPECT_FALSE(build()) << c.what;
        EXPECT_TRUE(messages.saw(c.message)) << c.what;
        EXPECT_TRUE(messages.saw("Error Creating Configuration Disk.")) << c.what;
        EXPECT_FALSE(fs::exists(archive())) << c.what;
    }
}

TEST_F(PackageBuild, AFailedDiskKeepsTheFinishedArchive) {
    prepare();
    EXPECT_FALSE(build(BuildMode::kConfigDisk, platform::com::E_FAIL));
    EXPECT_TRUE(messages.saw("Error Creating Configuration Disk."));
    EXPECT_EQ(manifest("Files", "Count"), "6");
}

TEST_F(PackageBuild, DescriptorTemplateOfAnotherVersionIsRefused) {
    on_platform();
    TempTree::write_to(prog() + "Default.MCI", "[MCI]\nVersion=0x200\n");
    EXPECT_FALSE(create_machine_mci(app()));
    EXPECT_TRUE(messages.saw("0x200"));
    EXPECT_TRUE(messages.saw("0x300"));
}

}  // namespace
}  // namespace kitwright

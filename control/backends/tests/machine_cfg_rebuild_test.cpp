// Rebuilding Machine.cfg through the configuration server: each way it can
// end, with what the operator is told and what is left on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "MivoCfg/class_ids.h"
#include "control/backends/machine_cfg_rebuild.h"
#include "control/kernel/machine/control.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/services/common/message_box.h"
#include "platform/com/class_registry.h"
#include "platform/com/guid.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"

namespace {

namespace fs = std::filesystem;

const char* kQuestion =
    "Encountered problems generating new Configuration file.\nIf you continue, the software may not function "
    "properly.\nDo you want to continue anyway?";
const char* kNoConfiguration = "No configuration file exists.\n\nUnable to continue.";
const char* kBaseLoadFailed = "Error loading Base Machine Configuration file:\n --> Machine.mcf";

// Records every message and answers questions as told.
class Operator : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned type, unsigned) override {
        texts.push_back(text);
        // The low four bits of a message box type choose its buttons and the icon sits in higher
        // bits, so the mask finds a yes/no question whatever its icon.
        return (type & 0xF) == shell::MB_YESNO ? answer : shell::IDOK;
    }
    std::vector<std::string> texts;
    int answer = shell::IDNO;
};

// The option manager's class served by the test library for one test.
class OptionManagerStandIn {
public:
    // The class must already be registered: its entry is copied with just the library and entry
    // point changed, and the copy is added under the same class id. The destructor adds the
    // untouched entry back.
    explicit OptionManagerStandIn(const char* library, const char* entry) {
        auto& registry = platform::com::class_registry();
        original_ = registry.find(*platform::com::Guid::parse(mivocfg::kClsidMivoOptionMgr));
        platform::com::ClassRegistration standIn = *original_;
        standIn.library = library;
        standIn.entry_point = entry;
        registry.add(standIn);
    }
    ~OptionManagerStandIn() { platform::com::class_registry().add(*original_); }

private:
    std::optional<platform::com::ClassRegistration> original_;
};

class MachineCfgRebuild : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rebuild-test-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        shell::set_message_presenter(&operator_);
        place_.configFolder = folder_.string() + "/";
        place_.dataFolder = folder_.string() + "/";
        place_.recordBasePath = [this](const std::string& path) { recordedBase_ = path; };
    }
    void TearDown() override {
        shell::set_message_presenter(nullptr);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // The unnamed stream closes at the end of its statement, so the text is on disk before the
    // cache is cleared and later profile reads cannot return older cached text.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
        platform::profile_cache_clear();
    }
    // A missing file reads as an empty string, so absence has to be checked with Exists.
    std::string Read(const std::string& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) { return fs::exists(folder_ / name); }
    std::string Rebuild() {
        return platform::get_private_profile_string("Options", "Rebuild", "<none>", folder_ / "Machine.mcf");
    }
    int Run() { return rebuild_machine_cfg("Machine.mcf", place_); }

    fs::path folder_;
    Operator operator_;
    MachineCfgRebuildPlace place_;
    std::string recordedBase_;
};

// Returns 1 in both cases, but the base path is recorded as soon as the base file exists, even
// though Rebuild=0 and a present Machine.cfg mean that nothing is built.
TEST_F(MachineCfgRebuild, NothingToDoWithoutABaseFileOrWhenNotAsked) {
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(fs::is_empty(folder_));
    EXPECT_TRUE(recordedBase_.empty());

    Write("Machine.mcf", "[Settings]\nModel=Mill\n[Options]\nRebuild=0\n");
    Write("Machine.cfg", "[Settings]\nOld=1\n");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(recordedBase_, (folder_ / "Machine.mcf").string());
    EXPECT_EQ(Read("Machine.cfg"), "[Settings]\nOld=1\n");
    EXPECT_FALSE(Exists("Machine.cfg.bak"));
    EXPECT_TRUE(operator_.texts.empty());
}

TEST_F(MachineCfgRebuild, FirstStartWhoseBuildFailsStopsTheControllerStart) {
    // No Machine.cfg: built anyway, and the option script fails.
    Write("Machine.mcf", "[Settings]\nModel=Mill\n[Options]\nRebuild=0\n[Install]\n;x = 1 /\n");
    kernel_services().rebuildMachineCfg = [this](const char* base) { return rebuild_machine_cfg(base, place_) != 0; };
    CControl control;
    EXPECT_EQ(ctl_init(control.Context(), CONTROLLER_SIMULATION), 0);
    // The hook captures this fixture, so it must be gone before the fixture is.
    reset_kernel_services();
    // The script error comes first, then the question, which the default answer IDNO declines,
    // then the notice that ends the start.
    EXPECT_EQ(operator_.texts,
              (std::vector<std::string>{"Error 'Expected expression'\nOn Line 1", kQuestion, kNoConfiguration}));
    EXPECT_FALSE(Exists("Machine.cfg"));
    EXPECT_FALSE(Exists("Machine.cfg.tmp"));
    EXPECT_EQ(Rebuild(), "0");
}

TEST_F(MachineCfgRebuild, ABuiltFileReplacesTheOldOneWhichIsKept) {
    OptionManagerStandIn standIn("RebuildTestCfg.dll", "DllGetClassObject");
    Write("Machine.mcf", "[Settings]\nModel=Mill\n[Options]\nRebuild=1\n");
    Write("Machine.cfg", "[Settings]\nOld=1\n");
    Write("Machine.cfg.bak", "older");
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(operator_.texts.empty());
    EXPECT_EQ(Read("Machine.cfg"), "[Settings]\nBuilt=1\n");
    // The backup moves on one step: the text "older" is lost and the Old=1 file takes its place.
    EXPECT_EQ(Read("Machine.cfg.bak"), "[Settings]\nOld=1\n");
    EXPECT_FALSE(Exists("Machine.cfg.tmp"));
    EXPECT_EQ(Rebuild(), "0");
    // The next start has nothing to do.
    Write("Machine.cfg", "[Settings]\nEdited=1\n");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Read("Machine.cfg"), "[Settings]\nEdited=1\n");
}

TEST_F(MachineCfgRebuild, AFolderWithItsBaseAndOptionsOnlyGetsItsBuiltFilesThroughTheScript) {
    Write("Machine.mcf",
          "[Settings]\nModel=Mill\n[Options]\nRebuild=0\nProbe=1\n"
          "[Final]\n;If Simulate Then INI.AddValue \"Settings\", \"Offline\", \"1\"\n");
    fs::create_directories(folder_ / "Options");
    Write("Options/Probe.MOP",
          "[Install]\n;INI.MergeSection \"INPUT2\", \"INPUT2\"\n;CustomCOD.AddEntry \"G\", \"31\"\n"
          "[INPUT2]\nDesc=Probe\nMapTo=2\n");
    EXPECT_EQ(Run(), 1);
    // The streamed part is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(operator_.texts.empty()) << operator_.texts.front();
    const std::string built = Read("Machine.cfg");
    EXPECT_NE(built.find("[INPUT2]\r\nDesc=Probe\r\nMapTo=2\r\n"), std::string::npos) << built;
    EXPECT_EQ(built.find("Offline=1"), std::string::npos);
    EXPECT_NE(Read("MachineSim.cfg").find("Offline=1"), std::string::npos);
    EXPECT_NE(Read("Custom.cod").find("\t'G'\r\n\t31\r\n"), std::string::npos);
    EXPECT_FALSE(Exists("Machine.cfg.tmp"));
    EXPECT_EQ(Rebuild(), "0");
}

TEST_F(MachineCfgRebuild, AReadOnlyBuiltFileStaysAndTheOperatorIsToldWhichFile) {
    Write("Machine.mcf", "[Settings]\nModel=Mill\n");
    Write("Machine.cfg", "[Settings]\nOld=1\n");
    ASSERT_TRUE(platform::set_read_only(folder_ / "Machine.cfg"));
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(operator_.texts.size(), 1u);
    EXPECT_EQ(operator_.texts[0], "Error copying new configuration file over the old file.\n\nMake sure the file '" +
                                      (folder_ / "Machine.cfg").string() + "' isn't Read-Only.");
    EXPECT_EQ(Read("Machine.cfg"), "[Settings]\nOld=1\n");
    EXPECT_FALSE(Exists("Machine.cfg.tmp"));
    EXPECT_EQ(Rebuild(), "<none>");
}

TEST_F(MachineCfgRebuild, AManagerThatCannotLoadOrBeMadeGivesTheBaseFileMessage) {
    Write("Machine.mcf", "[Settings]\nModel=Mill\n");
    struct Case {
        const char* library;
        const char* entry;
    };
    const Case cases[] = {{"RebuildTestCfg.dll", "DllGetClassObjectNoLoad"},
                          {"NoSuchConfigServer.dll", "DllGetClassObject"},
                          {"RebuildTestCfg.dll", "NoSuchEntry"}};
    for (const Case& c : cases) {
        OptionManagerStandIn standIn(c.library, c.entry);
        operator_.texts.clear();
        EXPECT_EQ(Run(), 0) << c.library << " " << c.entry;
        EXPECT_EQ(operator_.texts, std::vector<std::string>{kBaseLoadFailed}) << c.library << " " << c.entry;
        EXPECT_FALSE(Exists("Machine.cfg"));
    }
}

}  // namespace

/*
 * Runs load_option_dialog on a temporary configuration with a real plug-in library and checks
 * which names, places and permissions yield a dialog. `load` writes the option and machine files,
 * lets the manager read them and passes the option it finds to the loader. Calls made on a dialog
 * are checked through the trace the plug-in keeps for the whole process, so a test that compares
 * it must empty it first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "Kitwright/common/tests/temp_tree.h"
#include "Kitwright/option/option_list_item.h"
#include "Kitwright/option/option_plugin.h"
#include "MivoCfg/objects/opt_mgr_obj.h"
#include "MivoCfg/server/server_module.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/process/self.h"

namespace kitoption {
namespace {

namespace fs = std::filesystem;
using platform::com::IUnknown;

const fs::path kSamplePlugin = platform::executable_folder() / "libKitSampleOpt.so";

// A configuration "cfg/Machine.mcf" with one option file naming a plug-in.
class PluginLoading : public ::testing::Test {
protected:
    // Rewrites both files and reloads everything on each call, so one test can try several library
    // names in turn; `option` then refers to the latest one.
    PluginResult load(const std::string& dll, const std::string& function = "Feed") {
        tree.write("cfg/Options/Opt.mop", "[Info]\nOptDLL=" + dll + "\nOptFn=" + function + "\n");
        tree.write("cfg/Machine.mcf", "[Options]\nOpt=1\n");
        std::int32_t loaded = 0;
        manager->LoadAllOptions(tree.path("prog"), tree.path("cfg/Machine.mcf"), &loaded);
        std::shared_ptr<IUnknown> found;
        manager->FindOption("Opt", &found);
        option = platform::com::query<mivocfg::IMivoOptionObj>(found);
        return load_option_dialog(*manager, *option, plugin_folders(tree.path("cfg/Machine.mcf"), tree.path("prog")));
    }
    // The permissions are set after the copy and replace those carried over from the source. An
    // existing target makes copy_file throw, so each path can be used once per test.
    void place_copy(const std::string& relative, fs::perms perms) {
        fs::create_directories(fs::path(tree.path(relative)).parent_path());
        fs::copy_file(kSamplePlugin, tree.path(relative));
        fs::permissions(tree.path(relative), perms);
    }
    static std::string trace() {
        const auto library = platform::DynamicLibrary::load(kSamplePlugin.string());
        // The text is copied into the returned string before `library` goes out of scope, as the
        // pointer refers to memory inside the plug-in.
        return library.symbol<const char* (*)()>("KitSampleOptTrace")();
    }

    kitwright::testing::TempTree tree;
    std::shared_ptr<mivocfg::COptMgr> manager = mivocfg::server_module().make<mivocfg::COptMgr>();
    std::shared_ptr<mivocfg::IMivoOptionObj> option;
};

TEST_F(PluginLoading, ABareNameBesideTheProgramGivesADialogForTheFunctionText) {
    // Throws away whatever earlier tests left in the trace.
    trace();
    PluginResult result = load("KitSampleOpt", "Veto");
    ASSERT_NE(result.dialog, nullptr) << result.refusal;
    {
        // Both holders end with this block, before the trace is read, because "Deleted" is
        // recorded only when the last reference goes.
        OptionListItem item(option, result.dialog);
        DialogHandle handed(result.dialog);
        std::int32_t changed = 0;
        EXPECT_EQ(item.dialog()->Save(1, 1, 1, &changed), 1);
    }
    // No "Init" appears, since loading merely creates the dialog, and Save in "Veto" mode returns
    // 1 without needing it.
    EXPECT_EQ(trace(), "Create Veto;Save 1,1,1;Deleted;");
}

TEST_F(PluginLoading, RefusedLibrariesGiveNoDialog) {
    struct Case {
        const char* what;
        std::string dll;
        std::string place;  // where a copy of the plug-in is put, "" for none
        fs::perms perms;
    };
    const fs::perms owner = fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec;
    // The first two names carry a folder and the third has no file. "Stray" lies in cfg itself
    // rather than in cfg/Options, and "Shared" lies in the right folder but has the write bit for
    // others.
    const Case cases[] = {
        {"folder in the name", "../prog/KitSampleOpt", "", owner},
        {"absolute name", kSamplePlugin.string(), "", owner},
        {"library missing", "NoSuchPlugin", "", owner},
        {"outside the option folders", "Stray", "cfg/libStray.so", owner},
        {"writable by others", "Shared", "cfg/Options/libShared.so", owner | fs::perms::others_write},
    };
    for (const Case& c : cases) {
        if (!c.place.empty()) place_copy(c.place, c.perms);
        const PluginResult result = load(c.dll);
        EXPECT_EQ(result.dialog, nullptr) << c.what;
        EXPECT_FALSE(result.refusal.empty()) << c.what;
    }
}

TEST_F(PluginLoading, ACopyInTheConfigurationsOptionFolderIsLoaded) {
    place_copy("cfg/Options/libOwnCopy.so", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    PluginResult result = load("OwnCopy");
    ASSERT_NE(result.dialog, nullptr) << result.refusal;
    // The result carries one reference for its caller, and no handle takes it over here.
    result.dialog->Release();
}

TEST_F(PluginLoading, ATextWithoutDialogOrALibraryWithoutEntryPointGivesNone) {
    EXPECT_EQ(load("KitSampleOpt", "None").dialog, nullptr);
    EXPECT_EQ(load("KitOption").dialog, nullptr);  // a library, but no entry point
    EXPECT_EQ(load("").dialog, nullptr);
}

}  // namespace
}  // namespace kitoption

/*
 * Checks loading, refusal, symbol lookup and unloading against a real shared object,
 * libDynlib_Test.so, which must lie beside the test executable. Tests that need a second folder
 * copy that file into folder_, a temporary folder made and removed around each test. is_loaded and
 * file_of ask the loader itself, so their answers do not rest on what DynamicLibrary reports about
 * its own state.
 */
#include "platform/dynlib/dynamic_library.h"
#include "platform/process/self.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using AddFunction = int (*)(int, int);

constexpr const char* test_library = "Dynlib_Test.dll";  // libDynlib_Test.so beside the tests

// True while the process has the file at `path` loaded.
bool is_loaded(const fs::path& path) {
    // RTLD_NOLOAD yields a handle only for a file that is already loaded, but that handle adds a
    // reference. Without the dlclose below, this check would itself keep the library loaded.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) {
        ::dlclose(handle);
    }
    return handle != nullptr;
}

// The file an entry point was found in.
fs::path file_of(void* address) {
    Dl_info info{};
    return ::dladdr(address, &info) ? fs::path(info.dli_fname) : fs::path{};
}

class DynamicLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder_ = fs::path(::testing::TempDir()) / ("dynlib_test_" + std::to_string(current_process_id()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(DynamicLibraryTest, LoadsAWindowsNameFromTheProgramFolderAndCallsIt) {
    for (const char* name : {"Dynlib_Test.dll", "Dynlib_Test.DLL"}) {
        DynamicLibrary library = DynamicLibrary::load(name);
        ASSERT_TRUE(library) << library.error();
        EXPECT_EQ(library.path(), executable_folder() / "libDynlib_Test.so");
        EXPECT_EQ(library.symbol<AddFunction>("dynlib_test_add")(2, 40), 42);
        EXPECT_STREQ(library.symbol<const char* (*)()>("dynlib_test_name")(), "Dynlib_Test");
    }
}

TEST_F(DynamicLibraryTest, RefusesLibrariesOutsideTheProgramFolder) {
    // Each of these is found by the system's own search; none is in our folder.
    for (const char* name : {"libm.so.6", "m.dll", "libc.so.6", "dynlib_test.dll"}) {
        // "dynlib_test.dll" becomes libdynlib_test.so, which differs from the real file only in
        // case. The path stays set after a failed load, which lets the last check see where the
        // loader was sent.
        DynamicLibrary library = DynamicLibrary::load(name);
        EXPECT_FALSE(library) << name << " was loaded from " << library.path();
        EXPECT_NE(library.error().find(name), std::string::npos) << library.error();
        EXPECT_EQ(library.path().parent_path(), executable_folder()) << name;
    }
}

TEST_F(DynamicLibraryTest, ChosenFolderReplacesTheProgramFolder) {
    EXPECT_FALSE(DynamicLibrary::load(test_library, folder_)) << "not in that folder";

    fs::copy_file(executable_folder() / "libDynlib_Test.so", folder_ / "libDynlib_Test.so");
    DynamicLibrary library = DynamicLibrary::load(test_library, folder_);
    ASSERT_TRUE(library) << library.error();
    auto add = library.symbol<AddFunction>("dynlib_test_add");
    // Shows that the code came from the copy and not from the file beside the executable.
    EXPECT_EQ(file_of(reinterpret_cast<void*>(add)), folder_ / "libDynlib_Test.so");

    set_program_library_folder(folder_);
    const fs::path chosen = program_library_folder();
    DynamicLibrary by_default = DynamicLibrary::load(test_library);
    // The chosen folder is shared by the whole process, so it is reset before the checks: a
    // failing ASSERT_TRUE returns at once and would leave it set for later tests.
    set_program_library_folder({});
    EXPECT_EQ(chosen, folder_);
    EXPECT_EQ(program_library_folder(), executable_folder());
    ASSERT_TRUE(by_default) << by_default.error();
    EXPECT_EQ(by_default.path(), folder_ / "libDynlib_Test.so");

    // An absolute name keeps its own folder, so "/nowhere" must play no part.
    DynamicLibrary absolute = DynamicLibrary::load((folder_ / "Dynlib_Test.dll").string(), "/nowhere");
    ASSERT_TRUE(absolute) << absolute.error();
    EXPECT_EQ(absolute.path(), folder_ / "libDynlib_Test.so");
}

TEST_F(DynamicLibraryTest, MissingEntryPointIsReportedByName) {
    DynamicLibrary library = DynamicLibrary::load(test_library);
    ASSERT_TRUE(library) << library.error();
    EXPECT_EQ(library.find_symbol<AddFunction>("dynlib_test_subtract"), nullptr);
    try {
        library.symbol<AddFunction>("dynlib_test_subtract");
        FAIL() << "no exception";
    } catch (const MissingEntryPoint& missing) {
        const std::string text = missing.what();
        EXPECT_NE(text.find("dynlib_test_subtract"), std::string::npos) << text;
        EXPECT_NE(text.find("libDynlib_Test.so"), std::string::npos) << text;
    }
    // A default-constructed library has no handle: find_symbol answers with null where symbol
    // throws.
    DynamicLibrary empty;
    EXPECT_EQ(empty.find_symbol<AddFunction>("dynlib_test_add"), nullptr);
    EXPECT_THROW(empty.symbol<AddFunction>("dynlib_test_add"), MissingEntryPoint);
}

TEST_F(DynamicLibraryTest, LibraryIsUnloadedWhenItsLastOwnerGoes) {
    const fs::path file = folder_ / "libDynlib_Test.so";
    fs::copy_file(executable_folder() / "libDynlib_Test.so", file);
    {
        DynamicLibrary first = DynamicLibrary::load(test_library, folder_);
        ASSERT_TRUE(first) << first.error();
        DynamicLibrary moved = std::move(first);
        // Moving sets the source's handle to null, so only `moved` will close the library.
        EXPECT_FALSE(first);
        EXPECT_TRUE(is_loaded(file));
        EXPECT_EQ(moved.symbol<AddFunction>("dynlib_test_add")(1, 1), 2);

        moved = DynamicLibrary{};  // assigning over a loaded library releases it
        EXPECT_FALSE(is_loaded(file));
        // The temporary hands its handle over to `moved`, so its own destructor does not unload
        // the file.
        moved = DynamicLibrary::load(test_library, folder_);
        EXPECT_TRUE(is_loaded(file));
    }
    EXPECT_FALSE(is_loaded(file));
}

}  // namespace
}  // namespace platform

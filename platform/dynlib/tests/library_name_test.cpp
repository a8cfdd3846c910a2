/*
 * Checks the name rules as plain string work: the folders and libraries named here need not exist,
 * because no test loads anything.
 */
#include "platform/dynlib/library_name.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LibraryFileName, WindowsNamesBecomeSharedObjectsKeepingTheirSpelling) {
    // Each row pairs a given name with its file name. Only the last suffix counts, so
    // "two.parts.dll" keeps its inner dot and "notes.dll.txt" is left alone.
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"Pontiro_Emluator.dll", "libPontiro_Emluator.so"},
        {"Nolvex_M.dll", "libNolvex_M.so"},
        {"LEdit32.DLL", "libLEdit32.so"},
        {"PREVIEW.DLL", "libPREVIEW.so"},
        {"Mixed.Dll", "libMixed.so"},
        {"two.parts.dll", "libtwo.parts.so"},
        // Not Windows library names: used as they are.
        {"libm.so.6", "libm.so.6"},
        {".dll", ".dll"},
        {"notes.dll.txt", "notes.dll.txt"},
        {"dll", "dll"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(library_file_name(c.given), c.expected) << c.given;
    }
}

TEST(LocateLibrary, BareNamesGoToTheGivenFolderOnly) {
    EXPECT_EQ(locate_library("Nolvex_T.dll", "/opt/mivo/bin").path, "/opt/mivo/bin/libNolvex_T.so");
    EXPECT_EQ(locate_library("libm.so.6", "/opt/mivo/bin").path, "/opt/mivo/bin/libm.so.6");
}

TEST(LocateLibrary, AbsolutePathsKeepTheirFolder) {
    // The folder argument plays no part for an absolute path; only the file name is rewritten.
    EXPECT_EQ(locate_library("/opt/options/Probe.DLL", "/opt/mivo/bin").path, "/opt/options/libProbe.so");
    EXPECT_EQ(locate_library("/usr/lib/libx.so", "/opt/mivo/bin").path, "/usr/lib/libx.so");
}

TEST(LocateLibrary, RefusesNamesThatCouldEscapeTheProgramFolder) {
    // The two names with backslashes are ordinary file names on this system and are refused only
    // because locate_library looks for that character too.
    for (const char* name : {"", "sub/Probe.dll", "../Probe.dll", "..\\Probe.dll", "C:\\x\\Probe.dll"}) {
        const LibraryLocation location = locate_library(name, "/opt/mivo/bin");
        EXPECT_TRUE(location.path.empty()) << name;
        EXPECT_FALSE(location.error.empty()) << name;
    }
    EXPECT_TRUE(locate_library("Probe.dll", "").path.empty()) << "no folder known";
}

}  // namespace
}  // namespace platform

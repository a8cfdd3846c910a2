/*
 * Tests the registry store through real files in temporary folders, checking both what the queries
 * return and the exact bytes written. The Registry tests send each root to its own folder with
 * set_registry_folder; the RegistryFolders tests leave the overrides empty and steer registry_file
 * through environment variables. Overrides and environment belong to the whole process, so each
 * fixture puts them back when its test ends, and tests of the two kinds must not run at the same
 * time in one process.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>

#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"

namespace fs = std::filesystem;
using platform::test::read_bytes;
using platform::test::TempFolder;
using platform::test::write_bytes;

namespace platform {
namespace {

class Registry : public ::testing::Test {
protected:
    Registry() {
        set_registry_folder(RegistryRoot::CurrentUser, user_.path());
        set_registry_folder(RegistryRoot::LocalMachine, machine_.path());
    }
    ~Registry() override {
        // An empty path brings back the normal folder rules, on which the RegistryFolders tests
        // depend.
        set_registry_folder(RegistryRoot::CurrentUser, {});
        set_registry_folder(RegistryRoot::LocalMachine, {});
    }
    TempFolder user_;
    TempFolder machine_;
};

TEST_F(Registry, RoundTripOfEveryType) {
    RegistryKey key(RegistryRoot::LocalMachine, "Software\\Corvane\\Zazi");
    ASSERT_TRUE(key.IsOpen());
    EXPECT_TRUE(key.SetString("SerialNumber", "  SN 0042  "));
    // Larger than 0x7FFFFFFF, so the top bit must survive the trip through text.
    EXPECT_TRUE(key.SetDword("Minutes", 0xC5223B47u));
    const std::vector<std::uint8_t> blob = {0x00, 0x01, 0xAB, 0xFF, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    EXPECT_TRUE(key.SetBinary("Resolution", blob));
    EXPECT_TRUE(key.SetString("", "default value"));

    // A second handle with other case and slashes finds the same section; open_only proves that
    // the section is really in the file.
    RegistryKey again(RegistryRoot::LocalMachine, "software/corvane/ZAZI", true);
    ASSERT_TRUE(again.IsOpen());
    EXPECT_EQ(again.QueryString("serialnumber"), "  SN 0042  ");
    EXPECT_EQ(again.QueryDword("MINUTES"), 0xC5223B47u);
    EXPECT_EQ(again.QueryBinary("Resolution"), blob);
    EXPECT_EQ(again.QueryString(""), "default value");
    EXPECT_EQ(again.QueryType("Minutes"), RegistryType::Dword);
    EXPECT_EQ(again.QueryType("Resolution"), RegistryType::Binary);
    EXPECT_EQ(again.QueryType("SerialNumber"), RegistryType::String);
    EXPECT_EQ(again.QueryType("Missing"), RegistryType::None);
    EXPECT_EQ(again.QueryDword("SerialNumber"), std::nullopt);  // wrong type
    // Names come back with the spelling used when they were set, in the order written, and the
    // default value has an empty name.
    EXPECT_EQ(again.ValueNames(), (std::vector<std::string>{"SerialNumber", "Minutes", "Resolution", ""}));

    // The stored form, in the machine-wide file.
    const std::string text = read_bytes(machine_ / "registry.ini");
    // Section and names keep the first spelling, lines end in CR LF, and the dword is written most
    // significant digit first.
    EXPECT_EQ(text,
              "[Software\\Corvane\\Zazi]\r\n"
              "SerialNumber=\"  SN 0042  \"\r\n"
              "Minutes=dword:c5223b47\r\n"
              "Resolution=hex:0001abff1020304050607080\r\n"
              "@=\"default value\"\r\n");
    EXPECT_FALSE(fs::exists(user_ / "registry.ini"));
}

TEST_F(Registry, RootsAreSeparate) {
    RegistryKey user(RegistryRoot::CurrentUser, "SOFTWARE\\Corvane\\TovelAgent\\AppProcessID");
    ASSERT_TRUE(user.SetDword("MIVO", 4242));
    RegistryKey machine(RegistryRoot::LocalMachine, "SOFTWARE\\Corvane\\TovelAgent\\AppProcessID");
    // The machine-wide key opens, as create is allowed, yet holds no value: the same path under
    // the other root is a different key.
    EXPECT_EQ(machine.QueryDword("MIVO"), std::nullopt);
    EXPECT_EQ(user.QueryDword("mivo"), 4242u);
    EXPECT_TRUE(fs::exists(user_ / "registry.ini"));
}

TEST_F(Registry, RawQueryProtocol) {
    RegistryKey key("Software\\Dudu\\3", false, RegistryRoot::LocalMachine);
    const std::uint8_t twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(key.SetBinary("Resolution", twelve, sizeof twelve));

    RegistryType type = RegistryType::None;
    std::uint32_t size = 0;
    EXPECT_TRUE(key.QueryValue("Resolution", &type, nullptr, &size));  // size asked
    EXPECT_EQ(type, RegistryType::Binary);
    EXPECT_EQ(size, 12u);
    std::uint8_t small[4];
    size = sizeof small;
    // Room for 4 bytes against a need of 12: the call fails, and size changes from 4 to 12 so the
    // caller can allocate and ask again.
    EXPECT_FALSE(key.QueryValue("Resolution", nullptr, small, &size));  // too small
    EXPECT_EQ(size, 12u);
    std::uint8_t out[16] = {};
    std::uint32_t got = 0;
    EXPECT_TRUE(key.QueryValueInto("Resolution", out, sizeof out, &got));
    EXPECT_EQ(got, 12u);
    EXPECT_EQ(std::memcmp(out, twelve, 12), 0);

    ASSERT_TRUE(key.SetString("Text", "abc"));
    char text[8] = {};
    size = sizeof text;
    EXPECT_TRUE(key.QueryValue("Text", &type, text, &size));
    EXPECT_EQ(type, RegistryType::String);
    EXPECT_EQ(size, 4u);  // with its NUL
    EXPECT_STREQ(text, "abc");

    key.Close();
    EXPECT_FALSE(key.QueryValue("Text", nullptr, nullptr, nullptr));  // no key open
}

TEST_F(Registry, OpenOnlyNeedsAnExistingKey) {
    RegistryKey key;
    EXPECT_FALSE(key.Open(RegistryRoot::CurrentUser, "Software\\Nope", true));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_TRUE(key.Open(RegistryRoot::CurrentUser, "Software\\Nope"));  // created on demand
    EXPECT_FALSE(fs::exists(user_ / "registry.ini"));                    // nothing written yet
    EXPECT_TRUE(key.SetDword("x", 1));
    // The first value set made the section, so open_only now succeeds, again without regard to
    // case.
    EXPECT_TRUE(RegistryKey(RegistryRoot::CurrentUser, "software\\nope", true).IsOpen());
    EXPECT_FALSE(key.Open(RegistryRoot::CurrentUser, ""));
}

TEST_F(Registry, SubKeysAndReopen) {
    RegistryKey base(RegistryRoot::LocalMachine, "Software\\Dudu");
    RegistryKey sub;
    ASSERT_TRUE(base.OpenSubKey("7", sub));
    EXPECT_EQ(sub.Path(), "Software\\Dudu\\7");
    ASSERT_TRUE(base.OpenSubKey("\\8\\", sub));  // the separator is not doubled
    EXPECT_EQ(sub.Path(), "Software\\Dudu\\8");
    EXPECT_EQ(sub.Root(), RegistryRoot::LocalMachine);
    // A root without a path closes the key and keeps "Software\Dudu\8", so the write below lands
    // under that path in the user's file.
    EXPECT_TRUE(sub.Reopen(RegistryRoot::CurrentUser, std::nullopt));
    EXPECT_FALSE(sub.IsOpen());
    EXPECT_TRUE(sub.SetDword("n", 1));  // opens again on its own
    EXPECT_TRUE(sub.IsOpen());
    EXPECT_EQ(RegistryKey(RegistryRoot::CurrentUser, "Software\\Dudu\\8", true).QueryDword("n"), 1u);
    EXPECT_EQ(normalize_registry_path("/Software//Corvane\\\\Zazi\\"), "Software\\Corvane\\Zazi");
}

TEST_F(Registry, DeleteValueAndKey) {
    RegistryKey key(RegistryRoot::CurrentUser, "Software\\Corvane\\Zazi");
    ASSERT_TRUE(key.SetDword("a", 1));
    ASSERT_TRUE(key.SetDword("b", 2));
    EXPECT_TRUE(key.DeleteValue("A"));
    EXPECT_EQ(key.QueryDword("a"), std::nullopt);
    EXPECT_EQ(key.QueryDword("b"), 2u);
    EXPECT_TRUE(key.DeleteValue("never"));
    EXPECT_TRUE(key.DeleteKey());
    // A temporary handle with open_only looks at the file itself, not at the state of key.
    EXPECT_FALSE(RegistryKey(RegistryRoot::CurrentUser, "Software\\Corvane\\Zazi", true).IsOpen());
}

TEST_F(Registry, BadNamesAndTextsRefused) {
    RegistryKey key(RegistryRoot::CurrentUser, "Software\\Corvane");
    // An '=' would end the name early, and a leading ';' or '[' would make the line a comment or a
    // section header.
    EXPECT_FALSE(key.SetDword("a=b", 1));
    EXPECT_FALSE(key.SetDword(";comment", 1));
    EXPECT_FALSE(key.SetDword("[x", 1));
    EXPECT_FALSE(key.SetString("s", "two\nlines"));
    EXPECT_FALSE(key.SetValue("d", RegistryType::Dword, "ab", 2));
    EXPECT_FALSE(RegistryKey().Open(RegistryRoot::CurrentUser, "Bad]Key"));
}

TEST_F(Registry, HandWrittenValuesReadAsStrings) {
    // Unlike entries written by SetValue, these have LF endings, blanks around '=' and no quotes.
    // The blanks outside the value are not part of it; "xyz" has the dword tag but no hexadecimal
    // digits.
    write_bytes(user_ / "registry.ini",
                "[Software\\Brisant Corp\\Tarkel\\SN]\nSerialNumber = M-1234 \nBad=dword:xyz\n");
    RegistryKey key(RegistryRoot::CurrentUser, "Software\\Brisant Corp\\Tarkel\\SN", true);
    ASSERT_TRUE(key.IsOpen());
    EXPECT_EQ(key.QueryString("SerialNumber"), "M-1234");
    EXPECT_EQ(key.QueryType("Bad"), RegistryType::None);  // a broken typed value counts as missing
}

// The folder rules, through the environment.
class RegistryFolders : public ::testing::Test {
protected:
    void SetUp() override {
        save("XDG_CONFIG_HOME");
        save("MIVO_COMMON_DATA");
        save("HOME");
    }
    // A variable that was unset before must be unset again, not set to empty, so the saved value
    // is optional.
    void TearDown() override {
        for (auto& [name, value] : saved_)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }
    // Copies the text, because a later setenv or unsetenv may invalidate the pointer from getenv.
    void save(const char* name) {
        const char* value = std::getenv(name);
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    TempFolder dir_;
};

TEST_F(RegistryFolders, UserAndCommonFolders) {
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("MIVO_COMMON_DATA", (dir_ / "common").c_str(), 1);
    // The user root adds the vendor folder below XDG_CONFIG_HOME, while the common folder is used
    // as given.
    EXPECT_EQ(registry_file(RegistryRoot::CurrentUser), dir_ / "config/Corvane/registry.ini");
    EXPECT_EQ(registry_file(RegistryRoot::LocalMachine), dir_ / "common/registry.ini");
    // registry_file made this folder itself while testing whether it can be written.
    EXPECT_TRUE(fs::is_directory(dir_ / "common"));

    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", (dir_ / "home").c_str(), 1);
    EXPECT_EQ(registry_file(RegistryRoot::CurrentUser), dir_ / "home/.config/Corvane/registry.ini");

    RegistryKey key(RegistryRoot::LocalMachine, "Software\\Dudu\\1");
    ASSERT_TRUE(key.SetDword("x", 5));
    EXPECT_EQ(read_bytes(dir_ / "common/registry.ini"), "[Software\\Dudu\\1]\r\nx=dword:00000005\r\n");
}

TEST_F(RegistryFolders, CommonFolderNotWritableFallsBackToUser) {
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    // A plain file as parent makes creating the folder fail even for the root user, which
    // permission bits would not.
    write_bytes(dir_ / "plainfile", "");
    ::setenv("MIVO_COMMON_DATA", (dir_ / "plainfile/common").c_str(), 1);  // cannot be made
    EXPECT_EQ(registry_file(RegistryRoot::LocalMachine), dir_ / "config/Corvane/machine-registry.ini");
    RegistryKey key(RegistryRoot::LocalMachine, "Software\\Dudu\\1");
    ASSERT_TRUE(key.SetDword("x", 5));  // the user folder is made on demand
    // Both the write and the read must arrive at the fallback file.
    EXPECT_EQ(key.QueryDword("x"), 5u);
    EXPECT_TRUE(fs::exists(dir_ / "config/Corvane/machine-registry.ini"));
}

}  // namespace
}  // namespace platform

/*
 * Checks the INI object that scripts use, called here through its C++ interface. Values are kept
 * as text and converted at each typed read, with a fallback for entries that are missing or
 * deleted. The tests follow an entry through reading, deletion, merging and saving, by section
 * name, through the current section, or through a section object that shares the same data.
 */
#include "MivoCfg/objects/mivo_ini.h"

#include <gtest/gtest.h>

#include <vector>

#include "MivoCfg/server/server_module.h"
#include "MivoCfg/tests/temp_folder.h"
#include "platform/com/user_message.h"

namespace mivocfg {
namespace {

using namespace platform::com;
using testing::TempFolder;

class CfgMivoIni : public ::testing::Test {
protected:
    // The values are chosen for their conversions: an octal number, a hexadecimal one, a word
    // without digits and a real with a unit behind it. If loading fails, the fatal assertion keeps
    // the test body from running.
    void SetUp() override {
        ini->LoadINI(folder.write("m.ini", "[Axis]\nSteps=010\nHex=0x1F\nBad=TRUE\nReal= -2.5e1mm\nYes=1\n"), &loaded);
        ASSERT_EQ(loaded, 1);
    }
    // No value in the loaded text reads as -99, so that answer means the fallback was used.
    std::int32_t long_of(const std::string& key, std::int32_t fallback = -99) {
        std::int32_t value = 0;
        ini->GetLong("Axis", key, fallback, &value);
        return value;
    }
    std::string text_of(const std::string& section, const std::string& key) {
        std::string value;
        ini->GetValue(section, key, &value);
        return value;
    }

    TempFolder folder;
    std::shared_ptr<CTarkINICtl> ini = server_module().make<CTarkINICtl>();
    std::int32_t loaded = 0;
};

TEST_F(CfgMivoIni, TypedReadsGoByTheText) {
    EXPECT_EQ(long_of("Steps"), 8);
    EXPECT_EQ(long_of("Hex"), 31);
    EXPECT_EQ(long_of("Missing"), -99);
    double real = 0;
    ini->GetReal("Axis", "Real", 1.0, &real);
    EXPECT_DOUBLE_EQ(real, -25.0);
    ini->GetReal("Nowhere", "Real", 1.5, &real);
    EXPECT_DOUBLE_EQ(real, 1.5);
    std::int32_t flag = 0;
    // An entry that exists but has no number reads as 0; the fallback of 1 is not used for it.
    ini->GetBool("Axis", "Bad", 1, &flag);
    EXPECT_EQ(flag, 0);  // "TRUE" has no digits
    ini->GetBool("Axis", "Yes", 0, &flag);
    EXPECT_EQ(flag, -1);
    // The fallback is brought to 0 or -1 like a stored value, so 5 comes back as -1.
    ini->GetBool("Axis", "Missing", 5, &flag);
    EXPECT_EQ(flag, -1);
}

TEST_F(CfgMivoIni, DWordRoundTripsTheFullPattern) {
    ini->SetDWord("Axis", "Mask", -1);
    EXPECT_EQ(text_of("Axis", "Mask"), "0xffffffff");
    std::int32_t value = 0;
    ini->GetDWord("Axis", "Mask", 0, &value);
    EXPECT_EQ(static_cast<std::uint32_t>(value), 0xFFFFFFFFu);
    EXPECT_EQ(long_of("Mask"), 2147483647);  // GetLong still clamps

    ini->SetLong("New", "L", -5);
    ini->SetReal("New", "R", 0.1);
    // A nonzero flag is stored as "1", so the 7 is lost, although GetBool answers -1 for it.
    ini->SetBool("New", "B", 7);
    EXPECT_EQ(text_of("New", "L"), "-5");
    EXPECT_EQ(text_of("New", "R"), "0.100000");
    EXPECT_EQ(text_of("New", "B"), "1");
}

TEST_F(CfgMivoIni, DeletedEntriesStillAnswerTextButNotNumbersAndStayOutOfTheFile) {
    ini->DeleteValue("axis", "STEPS");
    // GetValue and ValueExists disregard the deletion mark, while the typed reads treat the entry
    // as missing and answer the fallback.
    EXPECT_EQ(text_of("Axis", "Steps"), "010");
    EXPECT_EQ(long_of("Steps"), -99);
    std::int32_t exists = 0;
    ini->ValueExists("Axis", "Steps", &exists);
    EXPECT_EQ(exists, 1);

    ini->SetLong("Axis", "Steps", 400);  // setters never revive
    EXPECT_EQ(text_of("Axis", "Steps"), "400");
    ini->DeleteSection("Axis");
    // AddValue finds the deleted section by name and does not make a new one, so "Later" is left
    // out of the saved file along with it.
    ini->AddValue("Axis", "Later", "1");  // goes into the deleted section
    std::int32_t saved = 0;
    ini->AddValue("Kept", "k", "v");
    ini->SaveINI(folder / "out.ini", &saved);
    ASSERT_EQ(saved, 1);
    EXPECT_EQ(folder.read("out.ini"), "[Kept]\r\nk=v\r\n\r\n");
}

TEST_F(CfgMivoIni, CurrentSectionMembers) {
    std::vector<std::string> messages;
    // The sink holds a reference to the local messages vector, so the previous sink must be put
    // back before this test returns.
    const auto previous = set_user_message_sink([&](std::string_view text) { messages.push_back(std::string(text)); });
    ini->SetValue("x", "1");
    EXPECT_EQ(messages, std::vector<std::string>{"Error: No current section"});

    ini->put_Section("Fresh");
    ini->SetValue("x", "1");
    std::string value;
    ini->GetSectionValue("X", &value);
    EXPECT_EQ(value, "1");
    std::int32_t exists = 0;
    ini->SectionValueExists("x", &exists);
    EXPECT_EQ(exists, 1);
    ini->DeleteSectionValue("x");
    EXPECT_EQ(long_of("x"), -99);

    // An empty name means no current section again. Asking whether a value exists then answers 0
    // quietly, while SetValue reports the error, which brings the count to two.
    ini->put_Section("");
    ini->get_Section(&value);
    EXPECT_EQ(value, "");
    ini->SectionValueExists("x", &exists);
    EXPECT_EQ(exists, 0);
    ini->SetValue("y", "2");
    EXPECT_EQ(messages.size(), 2u);
    set_user_message_sink(previous);
}

TEST_F(CfgMivoIni, MergeSectionNeedsASourceAndCopiesLiveEntriesInOrder) {
    // The first name is the section in the source file, the second the one to fill. Without a
    // source file the merge fails.
    EXPECT_EQ(ini->MergeSection("Extra", "Axis"), E_FAIL);
    ini->SetSourceINIFile(folder.write("src.mop", "[Extra]\n;script line\nsteps=300\nNew=1\n"));
    EXPECT_EQ(ini->MergeSection("Extra", "Axis"), S_OK);
    EXPECT_EQ(text_of("Axis", "Steps"), "300");
    EXPECT_EQ(text_of("Axis", "New"), "1");
    // A source section that does not exist still creates the target, which is saved as an empty
    // [Made].
    EXPECT_EQ(ini->MergeSection("Absent", "Made"), S_OK);
    std::int32_t saved = 0;
    ini->SaveINI(folder / "merged.ini", &saved);
    // The merged steps=300 replaces the value in place and keeps the key's old spelling, "Steps".
    // The comment and the new key go to the end in source order.
    EXPECT_EQ(folder.read("merged.ini"),
              "[Axis]\r\nSteps=300\r\nHex=0x1F\r\nBad=TRUE\r\nReal= -2.5e1mm\r\nYes=1\r\n;script line\r\nNew=1\r\n\r\n"
              "[Made]\r\n\r\n");

    ini->SetSourceINIFile(folder / "missing.mop");  // an empty source: merges nothing, no failure
    EXPECT_EQ(ini->MergeSection("Extra", "Axis"), S_OK);
}

TEST_F(CfgMivoIni, SectionObjectsShareTheSectionAndOutliveTheirINI) {
    std::shared_ptr<IDispatch> dispatch;
    ini->FindSection("axis", &dispatch);
    auto section = query<IMivoINISection>(dispatch);
    ASSERT_TRUE(section);
    // The entry is deleted through the INI object and added again through the section object,
    // which works on the same entries.
    ini->DeleteValue("Axis", "Steps");
    section->Add("Steps", "500");  // adding through the section revives the entry
    std::int32_t saved = 0;
    ini->SaveINI(folder / "revived.ini", &saved);
    EXPECT_NE(folder.read("revived.ini").find("Steps=500\r\n"), std::string::npos);
    // The fixture lets go of its INI object here; the section object must keep the data alive for
    // the reads and writes below.
    ini.reset();

    std::int32_t number = 0;
    section->GetLong("Steps", &number);
    EXPECT_EQ(number, 500);
    section->SetReal("R", 1.25);
    std::string text;
    section->GetValue("r", &text);
    EXPECT_EQ(text, "1.250000");

    std::shared_ptr<IDispatch> nothing;
    auto other = server_module().make<CTarkINICtl>();
    other->FindSection("", &nothing);
    // Looking up an empty name still gives an object, but one without a section behind it, so its
    // members fail with E_FAIL.
    auto unnamed = query<IMivoINISection>(nothing);
    EXPECT_EQ(unnamed->GetValue("x", &text), E_FAIL);
    EXPECT_EQ(unnamed->Add("x", "1"), E_FAIL);
}

}  // namespace
}  // namespace mivocfg

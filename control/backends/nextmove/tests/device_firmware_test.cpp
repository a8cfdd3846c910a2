// Each firmware decision of the opening phase, the resident program and
// the homed marker, against the simulated card.
#include "control/backends/nextmove/device/nm_texts.h"
#include "control/backends/nextmove/tests/device_fixture.h"
#include "control/services/language/language_file.h"
#include "control/services/language/translation_value.h"

namespace nextmove::testing {
namespace {

using Firmware = DeviceTest;

// The simulated card belongs to the fixture and outlives each device object, so the second CNM
// meets the firmware that the first one downloaded and must leave it running. The dump proves that
// the version in the file reached the card.
TEST_F(Firmware, DownloadedAtTheFirstStartOnly) {
    firmware_file(1208);
    ASSERT_TRUE(make_device().Initialize(true));
    EXPECT_TRUE(device_->FirmwareDownloaded());
    EXPECT_NE(control("dump").find("version 1208"), std::string::npos);
    ASSERT_TRUE(make_device().Initialize(true));
    EXPECT_FALSE(device_->FirmwareDownloaded());
}

TEST_F(Firmware, ForceResetAndTheThreeKeysDownloadAgain) {
    // The card already runs the wanted version with its marker set, so a download in the first
    // opening can come from ForceReset alone, and in the last one from the keys alone.
    card_loaded_before();
    firmware_file(1208);
    settings("[Settings]\nForceReset=1\n");
    ASSERT_TRUE(make_device().Initialize(true));
    EXPECT_TRUE(device_->FirmwareDownloaded());
    // The first opening rewrites the key in Machine.ini, so the cached settings are dropped before
    // it is read back.
    platform::profile_cache_clear();
    {
        SettingSectionScope section(DEFAULT_SETTING_SECTION);
        // The default of 9 tells a key written back as 0 from a key that is missing, which would
        // read as 9.
        EXPECT_EQ(app_settings().GetSettingInt("ForceReset", 9), 0);
    }
    ASSERT_TRUE(make_device().Initialize(true));
    EXPECT_FALSE(device_->FirmwareDownloaded());
    // All three keys are down together during the opening; they are released at the end because
    // the key state is shared by the whole process.
    for (int key : {0x10, 0x11, 0x12}) keyboard_set_key_down(key, true);
    ASSERT_TRUE(make_device().Initialize(true));
    EXPECT_TRUE(device_->FirmwareDownloaded());
    keyboard_release_all();
}

TEST_F(Firmware, VersionsAcceptedAskedAndRefused) {
    struct Case {
        uint32_t version;
        const char* list;
        // Rows that expect no question still carry IDNO: were one asked after all, the refusal
        // would stop the opening and fail the row.
        int answer;
        bool opens;
        bool asked;
    };
    const Case cases[] = {
        {1221, "", shell::IDNO, true, false},
        {1230, "(1230)", shell::IDNO, true, false},
        {1230, "", shell::IDNO, false, true},
        {1230, "", shell::IDYES, true, true},
    };
    // The rows run from a version accepted without help (1221), over one accepted through the list
    // (1230 in parentheses under the key 1208), to one that depends on the operator's answer. The
    // device is declared after the card of its row, so it is destroyed first.
    for (const Case& c : cases) {
        nmcard::testing::RunningCard fresh;  // never loaded: a download is due
        firmware_file(c.version);
        settings(std::string("[FirmwareVersions]\n1208=") + c.list + "\n");
        // The presenter serves all rows; without this the count below would include questions from
        // the row before.
        presenter_.shown.clear();
        presenter_.answers = {c.answer};
        CNM device(&ctx_);
        EXPECT_EQ(device.Initialize(true), c.opens) << c.version << c.list;
        ASSERT_EQ(presenter_.shown.size(), c.asked ? 1u : 0u) << c.version << c.list;
        if (c.asked) {
            EXPECT_NE(presenter_.shown[0].text.find("Required Version = 1208, Actual Version = 1230"),
                      std::string::npos);
            // The second button of a yes/no question is No, so a careless Enter does not accept an
            // unexpected version.
            EXPECT_TRUE(presenter_.shown[0].type & shell::MB_DEFBUTTON2);
        }
    }
}

// The card was never loaded, so the firmware file is needed and its absence must end the opening.
// Comparing the whole list of texts also proves that no second message follows the first.
TEST_F(Firmware, MissingFileStopsTheOpening) {
    settings("[Settings]\nApplication=/nowhere/NMPCI.OUT\n");
    EXPECT_FALSE(make_device().Initialize(true));
    EXPECT_EQ(
        presenter_.texts(),
        std::vector<std::string>{"Critical Error: Unable to access Control's Firmware file: '/nowhere/NMPCI.OUT'"});
}

// Which firmware file a machine starts with goes into the debug log at every
// opening, also when the card needs no download.
TEST_F(Firmware, OpeningLogsTheDetailsOfTheResolvedFirmwareFile) {
    card_loaded_before();
    firmware_file(1208);
    ASSERT_TRUE(make_device().Initialize(true));
    EXPECT_FALSE(device_->FirmwareDownloaded());
    // Exactly one entry is expected for the opening: the loading of the card in the helper goes
    // through the wrapper, and its file is not the one named here.
    EXPECT_EQ(count_logged("File Details for " + (folder_ / "NMPCI.OUT").string()), 1);
    EXPECT_TRUE(logged("File Size:"));
}

TEST_F(Firmware, ResidentProgramLoadsAfterADownloadOrWhenNoneRuns) {
    firmware_file(1208);
    // The program stores 105 in COMMS(99), the version by which the second opening recognises that
    // the right program is already running.
    file("Resident.mnt", "COMMS(99) = 105\nPRINT \"resident\"\n");
    settings("[Settings]\nSupportApp=Resident.mnt\n");
    ASSERT_TRUE(open_and_configure());
    EXPECT_TRUE(logged("Background MINT App started: " + (folder_ / "Resident.mnt").string()));
    EXPECT_NE(control("dump").find("program running"), std::string::npos);
    // Counts the commands with code 524 in the card's record so far. The record is copied into a
    // local first, so that begin and end belong to the same sequence. The test compares two
    // counts, because the first opening may have sent such commands itself.
    const auto stops = [&] {
        const auto codes = card_.card().command_codes();
        return std::count(codes.begin(), codes.end(), 524);
    };
    const auto before = stops();
    ASSERT_TRUE(open_and_configure());  // no download, version 105: left alone
    EXPECT_EQ(stops(), before);
}

TEST_F(Firmware, UnreadableResidentProgramOnlyWarns) {
    // With the firmware already running, the missing support application is the one thing that can
    // go wrong, and the opening must still succeed.
    card_loaded_before();
    settings("[Settings]\nSupportApp=/nowhere/Resident.mnt\n");
    EXPECT_TRUE(open_and_configure());
    ASSERT_EQ(presenter_.texts().size(), 1u);
    // rfind with position 0 yields 0 exactly when the text starts with this prefix; the message
    // goes on after the path, so equality would not do.
    EXPECT_EQ(
        presenter_.texts()[0].rfind("ERROR!  Unable to read support application:\n    -> '/nowhere/Resident.mnt'", 0),
        0u);
}

// Each opening builds a new device object on the same card, so the state must be kept outside the
// object. The three openings cover never set, set, and cleared again.
TEST_F(Firmware, HomedMarkerSurvivesARestartOfTheProgram) {
    card_loaded_before();
    ASSERT_TRUE(open_and_configure());
    EXPECT_FALSE(device_->IsHomed());
    device_->SetHomed(true);
    ASSERT_TRUE(open_and_configure());
    EXPECT_TRUE(device_->IsHomed());
    device_->SetHomed(false);
    ASSERT_TRUE(open_and_configure());
    EXPECT_FALSE(device_->IsHomed());
}

// The device's messages in the operator's language: a language file that
// translates each of them, the file filled in afterwards.
class TranslatedMessages : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        const auto program = card_.folder() / "program";
        std::filesystem::create_directories(program);
        // The language code chosen here is also the extension of the file written next. This
        // stream is a temporary and closes at the end of the statement.
        std::ofstream(program / "Language.INI") << "[General]\r\nApplicationLanguage=DEU\r\n";
        std::ofstream language(program / "MIVO.DEU");
        language << "[ApplicationStrings]\r\n";
        const std::pair<std::string, const char*> entries[] = {
            {"Critical Error: Unable to access Control's Firmware file: '%s'", "Firmware-Datei fehlt: %s"},
            {"ERROR!  Unable to read support application:\n    -> '%s'\n\nSome functionality may not be available.",
             "Hilfsprogramm %s nicht lesbar"},
            {kDaughterCardText, "Tochterkarte fehlt"},
        };
        for (const auto& [english, german] : entries) {
            // The English text is the key. One of the texts contains line breaks, which a plain
            // key line cannot hold, hence the encoding.
            language << shell::encode_language_key(english) << "=" << german << "\r\n";
        }
        // Unlike the temporary above, this stream lives to the end of SetUp; without closing it,
        // its text could still sit in the buffer when the language is loaded.
        language.close();
        platform::profile_cache_clear();
        // The path is given without an extension; a result of 1 shows that the translation was
        // loaded, so later tests cannot pass or fail on plain English by accident.
        ASSERT_EQ(shell::init_language((program / "MIVO").string()), 1);
    }
    void TearDown() override {
        // The loaded language belongs to the process, not to the fixture: left in place, it would
        // translate the messages that other tests compare in English.
        shell::reset_language();
        DeviceTest::TearDown();
    }
};

TEST_F(TranslatedMessages, FileErrorsShowTheTranslationWithThePath) {
    settings("[Settings]\nApplication=/nowhere/NMPCI.OUT\n");
    EXPECT_FALSE(make_device().Initialize(true));
    // Loading the card lets the second opening get past the firmware step. The new settings
    // replace the whole file, so the bad Application path is gone as well.
    card_loaded_before();
    settings("[Settings]\nSupportApp=/nowhere/Resident.mnt\n");
    EXPECT_TRUE(open_and_configure());
    EXPECT_EQ(presenter_.texts(), (std::vector<std::string>{"Firmware-Datei fehlt: /nowhere/NMPCI.OUT",
                                                            "Hilfsprogramm /nowhere/Resident.mnt nicht lesbar"}));
}

TEST_F(TranslatedMessages, DaughterCardMessageIsTranslated) {
    card_loaded_before();
    // The card is told to report no daughter card, and the map below has 5 in its third place;
    // with both, the first phase must fail with the translated text as its one message.
    control("daughter-card 0");
    settings("[NMConfig]\nAxisMap=0 1 5 2 3 4 6 7\n");
    EXPECT_FALSE(make_device().Initialize(true));
    EXPECT_EQ(presenter_.texts(), std::vector<std::string>{"Tochterkarte fehlt"});
}

}  // namespace
}  // namespace nextmove::testing

// FANUC21.INI, the profile's GRAPH settings and the numbered programs, on
// the simulated sample mill.

#include "control/emulation/core/tests/emul_fixture.h"

#include <sys/stat.h>

#include "control/emulation/core/emul_programs.h"
#include "platform/profile/profile.h"

namespace {

using emul_test::EmulFixture;

class EmulStorage : public EmulFixture {
protected:
    void SetUp() override {
        EmulFixture::SetUp();
        StartSampleMill();
    }
    std::string Ini(const char* section, const char* key) {
        platform::profile_cache_clear();
        return platform::get_private_profile_string(section, key, "<none>", paths.iniFile);
    }
};

TEST_F(EmulStorage, OutOfRangeSettingsReadAsDefaults) {
    Home();
    // Each value lies outside its range, on either side; the program number is one above the
    // largest, 9999. Each falls back on its own, to 0 or to program 1.
    WriteIni("[GENERAL]\nSCREEN=7\nMODE=-1\nJOGSPEED=5\nJOGSTEP=-2\nMPGSTEP=9\n[PROGRAM]\nNAME=10000\n");
    Open();
    EXPECT_EQ(doc->m_nScreen, 0);
    EXPECT_EQ(doc->m_nMode, 0);
    EXPECT_EQ(doc->m_nJogSpeed, 0);
    EXPECT_EQ(doc->m_nJogStep, 0);
    EXPECT_EQ(doc->m_nMpgStep, 0);
    EXPECT_EQ(doc->m_nProgram, 1);
    // Program 1 did not exist: it is made with its number as its text.
    EXPECT_EQ(ReadProgram("O0001.FNC"), "O0001 ;");
    EXPECT_EQ(doc->Title(), " GE Fanuc Series 21 ");
}

TEST_F(EmulStorage, NameZeroIsProgramOneAndNewFileHasNoLineEnd) {
    Home();
    WriteIni("[PROGRAM]\nNAME=0\n");
    ASSERT_TRUE(emul::create_program_file(paths.progFolder, 7));
    EXPECT_EQ(ReadProgram("O0007.FNC"), "O0007");
    // An existing program is refused, not overwritten.
    EXPECT_FALSE(emul::create_program_file(paths.progFolder, 7));
    Open();
    EXPECT_EQ(doc->m_nProgram, 1);
}

TEST_F(EmulStorage, UnhomedMachineStartsInHome) {
    // Without Home() the stored mode 4 gives way to mode 3.
    WriteIni("[GENERAL]\nMODE=4\n");
    Open();
    EXPECT_EQ(doc->m_nMode, 3);
}

TEST_F(EmulStorage, ClosingWritesGeneralAndNameAndKeepsPath) {
    Home();
    WriteIni("[GENERAL]\nSCREEN=2\nMODE=5\nJOGSPEED=1\nJOGSTEP=2\nMPGSTEP=3\n[PROGRAM]\nNAME=12\nPATH=MINE\n");
    WriteProgram("O0012.FNC", "G0X1");
    Open();
    EXPECT_EQ(doc->m_nMode, 5);
    EXPECT_EQ(doc->m_nJogStep, 2);
    Key(1201);  // AUTO
    Key(1146);  // POS
    Close();
    // Screen 2 and mode 5 were in the file, so the zeros here can only come from the two keys
    // pressed before closing.
    EXPECT_EQ(Ini("GENERAL", "SCREEN"), "0");
    EXPECT_EQ(Ini("GENERAL", "MODE"), "0");
    EXPECT_EQ(Ini("GENERAL", "JOGSPEED"), "1");
    EXPECT_EQ(Ini("GENERAL", "JOGSTEP"), "2");
    EXPECT_EQ(Ini("GENERAL", "MPGSTEP"), "3");
    EXPECT_EQ(Ini("PROGRAM", "NAME"), "12");
    // Saving the program name must leave other keys of its section alone.
    EXPECT_EQ(Ini("PROGRAM", "PATH"), "MINE");
}

TEST_F(EmulStorage, AlarmHistorySkipsEmptyEntriesAndSavesThemPacked) {
    Home();
    WriteIni("[ALARMHISTORY]\nMSG1=a\nMSG2=\nMSG3= b \n");
    Open();
    std::vector<std::string> expected{"a", "b"};
    // The history has a fixed length of 11; unused places are empty strings.
    expected.resize(11);
    EXPECT_EQ(doc->m_alarmHistory, expected);
    Close();
    EXPECT_EQ(Ini("ALARMHISTORY", "MSG1"), "a");
    EXPECT_EQ(Ini("ALARMHISTORY", "MSG2"), "b");
    // "b" moved up from MSG3 to MSG2. MSG3 has to be overwritten with an empty value, or "b" would
    // be read twice next time.
    EXPECT_EQ(Ini("ALARMHISTORY", "MSG3"), "");
    EXPECT_EQ(Ini("ALARMHISTORY", "MSG10"), "");
}

TEST_F(EmulStorage, GraphSettingsDefaultAndRoundTrip) {
    Home();
    Open();
    EXPECT_DOUBLE_EQ(doc->m_graph.scale, 67.2);
    doc->m_graph.axis = 2;
    doc->m_graph.max[1] = 1.5;
    doc->m_graph.endSeqNo = 40;
    Close();
    EXPECT_EQ(platform::get_private_profile_string("EmulVerifyCLine", "Scale", "", paths.profile), "67.2");
    // The three values share one key, separated by commas and without trailing zeros.
    EXPECT_EQ(platform::get_private_profile_string("EmulVerifyCLine", "Max", "", paths.profile), "0,1.5,0");
    Open();
    EXPECT_EQ(doc->m_graph.axis, 2);
    EXPECT_DOUBLE_EQ(doc->m_graph.max[1], 1.5);
    EXPECT_EQ(doc->m_graph.endSeqNo, 40);
}

TEST_F(EmulStorage, ListingCountsOnlyNumberedProgramsOnce) {
    // O12 has too few digits, O0000 is number zero and O0004 has another extension, so only 1 and
    // 3 count; letter case does not matter.
    for (const char* name : {"O0003.FNC", "o0001.fnc", "O12.FNC", "O0000.FNC", "O0004.NC"}) WriteProgram(name, "X1");
    EXPECT_EQ(emul::list_programs(paths.progFolder), (std::vector<unsigned>{1, 3}));
    // o0001.fnc is program 1: it is found, not made a second time.
    EXPECT_EQ(emul::find_program_file(paths.progFolder, 1), (progFolder / "o0001.fnc").string());
    EXPECT_FALSE(emul::create_program_file(paths.progFolder, 1));
    EXPECT_FALSE(std::filesystem::exists(progFolder / "O0001.FNC"));
}

TEST_F(EmulStorage, NextProgramWrapsAndTheOnlyProgramStays) {
    Home();
    for (const char* name : {"O0002.FNC", "O0005.FNC", "O0009.FNC"}) WriteProgram(name, "X1");
    WriteIni("[PROGRAM]\nNAME=9\n");
    Open();
    // Nothing follows 9, so the search starts again at the lowest number, 2.
    ASSERT_TRUE(doc->OpenNextProgram());
    EXPECT_EQ(doc->m_nProgram, 2);
    EXPECT_TRUE(doc->DeleteProgram(2));  // moves on to 5 first
    EXPECT_EQ(doc->m_nProgram, 5);
    EXPECT_TRUE(doc->DeleteProgram(9));
    EXPECT_FALSE(doc->OpenNextProgram());
    // Program 5 is open and there is no other to move on to, so it is kept.
    EXPECT_FALSE(doc->DeleteProgram(5));
    EXPECT_TRUE(std::filesystem::exists(progFolder / "O0005.FNC"));
    EXPECT_FALSE(doc->DeleteProgram(6));
}

TEST_F(EmulStorage, OpeningRewritesTheFileAsBlocksKeepingLongLines) {
    Home();
    // The line is 193 characters long: 3 for G01, ten words of 3 and forty of 4. The rewritten
    // block adds " ;", which makes 195.
    std::string longLine = "G01";
    for (int i = 0; i < 50; ++i) longLine += " X" + std::to_string(i);
    WriteProgram("O0001.FNC", "N10G01X1.5Y-2 (CUT)\nG01 X1 ; FEED\n" + longLine + "\n");
    Open();
    const std::string text = ReadProgram("O0001.FNC");
    EXPECT_EQ(text.substr(0, text.find('\n')), "N10 G01 X1.5 Y-2 ( CUT) ;");
    // Text behind the semicolon is kept as a comment in brackets, placed before the block's end.
    EXPECT_NE(text.find("\nG01 X1 ( FEED ) ;\n"), std::string::npos);
    EXPECT_NE(text.find("X48 X49 ;"), std::string::npos) << text;
    EXPECT_EQ(doc->GetProgramLine(3).size(), longLine.size() + 2);
    EXPECT_EQ(doc->CountProgramLines(), 4);  // the last line is the block ";"
}

TEST_F(EmulStorage, GraphRefusedAboveThreeAxes) {
    Home();
    Open();
    ctx->axisCount = 4;
    doc->SetScreen(2, 0, false);
    doc->SetScreen(6, 0, false);
    // An unforced change is refused and the old screen stays.
    EXPECT_EQ(doc->m_nScreen, 2);
    ctx->axisCount = 3;
    doc->SetScreen(6, 0, false);
    ctx->axisCount = 4;
    // Here GRAPH is already the current screen when the fourth axis appears, so there is nothing
    // to stay on and the forced call falls back to screen 0.
    doc->SetScreen(6, 0, true);
    EXPECT_EQ(doc->m_nScreen, 0);
}

TEST_F(EmulStorage, NoProgramDocumentMeansNoRunAndNoLines) {
    Home();
    host.refuseOpen = true;
    // Without write permission on the folder no program file can be made, so the document has
    // nothing to open. The permission is given back right after opening so that files there can be
    // removed again.
    chmod(progFolder.c_str(), 0500);
    Open();
    chmod(progFolder.c_str(), 0700);
    EXPECT_EQ(doc->m_pProgDoc, nullptr);
    EXPECT_EQ(doc->CountProgramLines(), 0);
    EXPECT_EQ(doc->GetProgramLine(1), "");
    EXPECT_FALSE(doc->ReadProgramBlocks());
    Key(1238);  // CYCLE START in MEM
    EXPECT_FALSE(ctx->HasRunFlags(RUN_RUNNING));
}

}  // namespace

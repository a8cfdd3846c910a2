/*
 * Checks the private-profile functions on real files: how entries are found, trimmed, cut and
 * listed, and which bytes a write leaves behind. Most tests create a file with known bytes, call
 * one function and compare the returned text or the whole file. Inode numbers tell a replaced file
 * from an untouched one, and a hook before the rename imitates a crash. The later tests cover what
 * reads remember: changes from outside, read batches bound to a scope and a thread, and several
 * threads writing one file.
 */
#include "platform/profile/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <thread>

#include "platform/files/files.h"
#include "platform/files/files_testing.h"
#include "platform/files/tests/test_folder.h"

namespace fs = std::filesystem;
using platform::test::folder_names;
using platform::test::read_bytes;
using platform::test::TempFolder;
using platform::test::write_bytes;
using namespace std::string_literals;

namespace platform {
namespace {

// A write that replaces the file by renaming a new one over it gives the path another inode, so an
// equal number before and after shows that no replacement took place. If stat fails, the check
// fails and the zeroed structure gives 0.
ino_t inode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_ino;
}

// Each test gets its own temporary folder, so the same file name can be used in several tests
// without clashing.
class Profile : public ::testing::Test {
protected:
    fs::path file(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        write_bytes(path, bytes);
        return path;
    }
    // Puts the section and key first and the path in front, which differs from the order of the
    // function called. The default "DEF" tells a missing entry from one that exists with an empty
    // value.
    std::string get(const fs::path& path, ProfileText section, ProfileText key, ProfileText def = "DEF") {
        return get_private_profile_string(section, key, def, path);
    }
    TempFolder dir_;
};

// One file with the awkward cases together: a key given twice in different case, a section
// repeated further down, quoted values, a line without '=', a commented-out entry and an empty
// value.
const std::string kSample =
    "; machine overrides\r\n"
    "[Settings]\r\n"
    "Tolerance = 0.0001 \r\n"
    "SN=A-17\r\n"
    "sn=second\r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "Lonely\"=\"\r\n"
    "NoEquals\r\n"
    ";Commented=1\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Axis0]\r\n"
    "Name=X\r\n"
    "\r\n"
    "[settings]\r\n"
    "Hidden=1\r\n";

// "SN" and "sn" are the same key, so the first line wins and "second" is never returned. The same
// holds for sections: the search does not go on into the later [settings].
TEST_F(Profile, CaseInsensitiveSectionsAndKeysFirstMatchWins) {
    const fs::path ini = file("Machine.ini", kSample);
    EXPECT_EQ(get(ini, "settings", "sn"), "A-17");
    EXPECT_EQ(get(ini, "SETTINGS", "Sn"), "A-17");
    EXPECT_EQ(get(ini, " Settings ", " SN "), "A-17");  // names asked for are trimmed
    EXPECT_EQ(get(ini, "Settings", "Hidden"), "DEF");   // in the second [settings]: never seen
    EXPECT_EQ(get(ini, "axis0", "NAME"), "X");
}

// One pair of matching quotes, double or single, is taken off after trimming, so blanks inside the
// quotes survive.
TEST_F(Profile, ValuesTrimmedAndQuotesRemoved) {
    const fs::path ini = file("m.ini", kSample);
    EXPECT_EQ(get(ini, "Settings", "Tolerance"), "0.0001");
    EXPECT_EQ(get(ini, "Settings", "Quoted"), "  padded  ");
    EXPECT_EQ(get(ini, "Settings", "Single"), "x");
    EXPECT_EQ(get(ini, "Settings", "Empty"), "");
    // A line without '=' has no value and reads as missing, though the key listing does name it.
    EXPECT_EQ(get(ini, "Settings", "NoEquals"), "DEF");
    EXPECT_EQ(get(ini, "Settings", "Commented"), "DEF");
    // The raw form leaves the quotes on and reports a missing key as nullopt, so a caller can tell
    // it from an empty value.
    EXPECT_EQ(get_private_profile_raw("Settings", "Quoted", ini), "\"  padded  \"");
    EXPECT_EQ(get_private_profile_raw("Settings", "Empty", ini), "");
    EXPECT_EQ(get_private_profile_raw("Settings", "Missing", ini), std::nullopt);
}

TEST_F(Profile, MissingFileSectionOrKeyGivesDefault) {
    const fs::path ini = file("m.ini", kSample);
    EXPECT_EQ(get(dir_ / "none.ini", "Settings", "SN"), "DEF");
    EXPECT_EQ(get(ini, "Nope", "SN"), "DEF");
    EXPECT_EQ(get(ini, "Settings", "Nope"), "DEF");
    // A null default counts as an empty text.
    EXPECT_EQ(get(ini, "Settings", "Nope", nullptr), "");
    EXPECT_EQ(get(ini, "Settings", "Nope", "trailing   "),
              "trailing");  // as Windows: trailing blanks of the default go
    // Listing a file that does not exist gives the default, unlike an existing file without
    // sections, which gives an empty list.
    EXPECT_EQ(get(dir_ / "none.ini", nullptr, nullptr, "D"), "D");
}

TEST_F(Profile, LfAndCrLfBothRead) {
    const fs::path lf = file("lf.ini", "[A]\nk=lf\n");
    const fs::path crlf = file("crlf.ini", "[A]\r\nk=crlf\r\n");
    // The last line has no line end and must still count as an entry.
    const fs::path noeol = file("noeol.ini", "[A]\nk=last");
    EXPECT_EQ(get(lf, "A", "k"), "lf");
    EXPECT_EQ(get(crlf, "A", "k"), "crlf");
    EXPECT_EQ(get(noeol, "A", "k"), "last");
}

TEST_F(Profile, ValueCutAt4095Characters) {
    const std::string long_value(5000, 'v');
    const fs::path ini = file("long.ini", "[A]\nk=" + long_value + "\n");
    EXPECT_EQ(get(ini, "A", "k").size(), 4095u);
    // A size of 10 leaves room for nine characters and the NUL.
    EXPECT_EQ(get_private_profile_string("A", "k", "", ini, 10), "vvvvvvvvv");
    // The raw read takes no buffer size, so the value comes back whole.
    EXPECT_EQ(get_private_profile_raw("A", "k", ini)->size(), 5000u);
}

// Both spellings of the repeated section are listed, in file order, although lookups reach only
// the first.
TEST_F(Profile, ListsSectionNamesWithTerminatingNul) {
    const fs::path ini = file("m.ini", kSample);
    const std::string list = get(ini, nullptr, nullptr);
    EXPECT_EQ(list, "Settings\0Axis0\0settings\0\0"s);
    // It can be walked as the Windows buffer is.
    std::vector<std::string> walked;
    // Each step passes one name and its NUL; the extra NUL at the end reads as an empty name and
    // stops the loop.
    for (const char* p = list.data(); *p; p += std::strlen(p) + 1) walked.emplace_back(p);
    EXPECT_EQ(walked, (std::vector<std::string>{"Settings", "Axis0", "settings"}));
    EXPECT_EQ(split_profile_list(list), walked);
    EXPECT_EQ(get_profile_section_names(ini), walked);
}

TEST_F(Profile, ListsKeyNamesWithoutComments) {
    const fs::path ini = file("m.ini", kSample);
    // Only the first [Settings] is listed, so "Hidden" is absent. Repeated keys appear as often as
    // they are written, and the commented entry is left out.
    EXPECT_EQ(get(ini, "SETTINGS", nullptr), "Tolerance\0SN\0sn\0Quoted\0Single\0Lonely\"\0NoEquals\0Empty\0\0"s);
    EXPECT_EQ(get(ini, "Axis0", nullptr), "Name\0\0"s);
    EXPECT_EQ(get(ini, "Missing", nullptr), "DEF");  // no such section: the default
    EXPECT_EQ(get_profile_key_names("axis0", ini), std::vector<std::string>{"Name"});
    // The file exists but has no section, so the list is nothing but its terminating NUL.
    EXPECT_EQ(get(file("none.ini", "; nothing\n"), nullptr, nullptr), "\0"s);
}

TEST_F(Profile, ListingCutAsWindowsCutsIt) {
    const fs::path ini = file("m.ini", "[Alpha]\n[Beta]\n");
    // "Alpha\0Beta\0\0" needs 12 characters.
    EXPECT_EQ(get_private_profile_string(nullptr, nullptr, "", ini, 12), "Alpha\0Beta\0\0"s);
    // With a size of 9 the last two places go to the two NULs, which leaves seven for "Alpha", its
    // NUL and the "B" of "Beta".
    EXPECT_EQ(get_private_profile_string(nullptr, nullptr, "", ini, 9), "Alpha\0B\0\0"s);
}

// The default serves only a missing entry: "abc" exists, so it gives 0. ProfileFile::GetInt
// differs here and returns the default for such a text.
TEST_F(Profile, ProfileInt) {
    const fs::path ini = file("m.ini", "[A]\nn= 42abc\nneg=-7\nword=abc\n");
    EXPECT_EQ(get_private_profile_int("A", "n", 5, ini), 42);
    EXPECT_EQ(get_private_profile_int("A", "neg", 5, ini), -7);
    EXPECT_EQ(get_private_profile_int("A", "word", 5, ini), 0);
    EXPECT_EQ(get_private_profile_int("A", "missing", 5, ini), 5);
}

TEST_F(Profile, NewFileIsWrittenWithCrLf) {
    const fs::path ini = dir_ / "new.ini";
    ASSERT_TRUE(write_private_profile_string("Settings", "SN", "123", ini));
    EXPECT_EQ(read_bytes(ini), "[Settings]\r\nSN=123\r\n");
    // A new section is set off from the one before by a blank line.
    ASSERT_TRUE(write_private_profile_string("Axis0", "Name", "X", ini));
    EXPECT_EQ(read_bytes(ini), "[Settings]\r\nSN=123\r\n\r\n[Axis0]\r\nName=X\r\n");
    // The new key goes after SN and before the blank line, so the gap between the sections stays
    // where it was.
    ASSERT_TRUE(write_private_profile_string("settings", "Tolerance", "0.001", ini));
    EXPECT_EQ(read_bytes(ini), "[Settings]\r\nSN=123\r\nTolerance=0.001\r\n\r\n[Axis0]\r\nName=X\r\n");
    EXPECT_EQ(get(ini, "SETTINGS", "tolerance"), "0.001");
}

// Compares the whole file after three writes, so a line that was lost, moved or given another line
// end would show. The second [first] must keep its own "a", since a write picks the same first
// match as a read.
TEST_F(Profile, WriteKeepsCommentsOrderAndLfEnds) {
    const fs::path ini = file("keep.ini",
                              "; header comment\n"
                              "[First]\n"
                              "a = 1\n"
                              "; about b\n"
                              "b=2\n"
                              "\n"
                              "[Second]\n"
                              "c=3\n"
                              "[first]\n"
                              "a=shadowed\n");
    // Only the text after "a = " changes, so the blanks around '=' stay too.
    ASSERT_TRUE(write_private_profile_string("FIRST", "A", "10", ini));   // changed in place, spelling kept
    ASSERT_TRUE(write_private_profile_string("First", "new", "n", ini));  // after the last non-blank line
    ASSERT_TRUE(write_private_profile_string("Second", "d", "4", ini));
    EXPECT_EQ(read_bytes(ini),
              "; header comment\n"
              "[First]\n"
              "a = 10\n"
              "; about b\n"
              "b=2\n"
              "new=n\n"
              "\n"
              "[Second]\n"
              "c=3\n"
              "d=4\n"
              "[first]\n"
              "a=shadowed\n");
}

TEST_F(Profile, WriteKeepsCrLfOfTheFile) {
    const fs::path ini = file("crlf.ini", "[A]\r\nk=1\r\n");
    ASSERT_TRUE(write_private_profile_string("A", "k", "2", ini));
    // The added blank line, header and key take CR LF from the file's existing lines.
    ASSERT_TRUE(write_private_profile_string("B", "x", "y", ini));
    EXPECT_EQ(read_bytes(ini), "[A]\r\nk=2\r\n\r\n[B]\r\nx=y\r\n");
}

// A write elsewhere in the file must leave every other line as it was, the
// CRs at the end of a line in an LF file included, save after save.
TEST_F(Profile, LineEndingInCrsKeepsThemOverSaves) {
    // The last line ends in two CRs and no LF. The first save adds the missing LF after them; the
    // second must add nothing more.
    const std::string tail = "k=v\r\r";
    const fs::path ini = file("cr.ini", "[A]\nx=1\n" + tail);
    ASSERT_TRUE(write_private_profile_string("A", "x", "2", ini));
    EXPECT_EQ(read_bytes(ini), "[A]\nx=2\n" + tail + "\n");
    ASSERT_TRUE(write_private_profile_string("A", "x", "3", ini));
    EXPECT_EQ(read_bytes(ini), "[A]\nx=3\n" + tail + "\n");
    // The CRs stay in the file but are trimmed from the value.
    EXPECT_EQ(get(ini, "A", "k"), "v");
}

// The mark stands directly before "[A]", so it has to be skipped for the header to be recognised,
// and written back in front of the changed text.
TEST_F(Profile, Utf8BomKept) {
    const fs::path ini = file("bom.ini", "\xEF\xBB\xBF[A]\nk=1\n");
    EXPECT_EQ(get(ini, "A", "k"), "1");
    ASSERT_TRUE(write_private_profile_string("A", "k", "2", ini));
    EXPECT_EQ(read_bytes(ini), "\xEF\xBB\xBF[A]\nk=2\n");
}

TEST_F(Profile, NullValueDeletesKeyNullKeyDeletesSection) {
    const fs::path ini = file("del.ini", "[A]\nk=1\nj=2\n\n[B]\nx=1\n\n[C]\ny=1\n");
    ASSERT_TRUE(write_private_profile_string("a", "K", nullptr, ini));
    EXPECT_EQ(read_bytes(ini), "[A]\nj=2\n\n[B]\nx=1\n\n[C]\ny=1\n");
    // The blank line after the section goes with it, so one blank line remains between [A] and
    // [C].
    ASSERT_TRUE(write_private_profile_string("b", nullptr, nullptr, ini));
    EXPECT_EQ(read_bytes(ini), "[A]\nj=2\n\n[C]\ny=1\n");
    // For the last section the blank line before it goes, so the file does not end in an empty
    // line.
    ASSERT_TRUE(write_private_profile_string("C", nullptr, nullptr, ini));
    EXPECT_EQ(read_bytes(ini), "[A]\nj=2\n");
    // Deleting what is not there succeeds and leaves the file alone.
    const ino_t before = inode_of(ini);
    EXPECT_TRUE(write_private_profile_string("A", "missing", nullptr, ini));
    EXPECT_TRUE(write_private_profile_string("Missing", nullptr, nullptr, ini));
    EXPECT_EQ(inode_of(ini), before);
}

// The write succeeds without replacing the file when the stored value already equals the new one;
// the blanks in "k = 1" also stay.
TEST_F(Profile, SameValueDoesNotTouchTheFile) {
    const fs::path ini = file("same.ini", "[A]\nk = 1\n");
    const ino_t before = inode_of(ini);
    EXPECT_TRUE(write_private_profile_string("A", "K", "1", ini));
    EXPECT_EQ(inode_of(ini), before);
    EXPECT_EQ(read_bytes(ini), "[A]\nk = 1\n");
}

TEST_F(Profile, BatchWritesEveryEditInOneReplacement) {
    const fs::path ini = file("batch.ini", "[A]\nk=1\nj=2\n\n[B]\nx=1\n");
    // An edit without a value deletes the key, and one without a key deletes the section. The
    // value "a\nb" is cut at the line break and stored as "a".
    const std::vector<ProfileEdit> edits = {
        {"A", "k", "5"}, {"A", "j", std::nullopt}, {"b", std::nullopt, std::nullopt}, {"C", "n", "a\nb"}};
    const ino_t before = inode_of(ini);
    ASSERT_TRUE(write_private_profile_batch(edits, ini));
    // A different inode shows that the file was replaced and not rewritten in place.
    EXPECT_NE(inode_of(ini), before);
    EXPECT_EQ(read_bytes(ini), "[A]\nk=5\n\n[C]\nn=a\n");
    // A batch that changes nothing leaves the file alone; a read-only file is
    // written after its mark is cleared, as single writes do.
    const ino_t written = inode_of(ini);
    EXPECT_TRUE(write_private_profile_batch({{"A", "k", "5"}}, ini));
    EXPECT_EQ(inode_of(ini), written);
    ASSERT_TRUE(set_read_only(ini));
    EXPECT_TRUE(write_private_profile_batch({{"A", "k", "6"}}, ini));
    EXPECT_EQ(get(ini, "A", "k"), "6");
}

// Each edit of a batch finds its section where the edits before it moved it.
TEST_F(Profile, BatchEditsFindSectionsMovedByTheEditsBefore) {
    const fs::path ini = file("moved.ini", "[A]\nk=1\n\n[B]\nx=1\n\n[C]\ny=1\n");
    // Adding "new" pushes [B] and [C] one line down, and deleting [B] then moves [C] up again. A
    // position remembered from before these edits would put "z" in the wrong place.
    const std::vector<ProfileEdit> edits = {
        {"A", "new", "1"}, {"C", "y", "2"}, {"B", std::nullopt, std::nullopt}, {"c", "z", "3"}, {"D", "w", "4"}};
    ASSERT_TRUE(write_private_profile_batch(edits, ini));
    EXPECT_EQ(read_bytes(ini), "[A]\nk=1\nnew=1\n\n[C]\ny=2\nz=3\n\n[D]\nw=4\n");
    EXPECT_EQ(get(ini, "D", "w"), "4");
    EXPECT_EQ(get(ini, "B", "x"), "DEF");
}

TEST_F(Profile, ValueCutAtLineBreakAndNullSection) {
    const fs::path ini = dir_ / "v.ini";
    // The value ends at its first line break. Otherwise the rest would become lines of its own,
    // here a section header and another key.
    ASSERT_TRUE(write_private_profile_string("A", "k", "one\r\n[Evil]\r\nx=1", ini));
    EXPECT_EQ(read_bytes(ini), "[A]\r\nk=one\r\n");
    std::error_code ec;
    // A key without a section has no place in the file, so the call fails with invalid_argument.
    EXPECT_FALSE(write_private_profile_string(nullptr, "k", "v", ini, &ec));
    EXPECT_EQ(ec, std::errc::invalid_argument);
    EXPECT_TRUE(write_private_profile_string(nullptr, nullptr, nullptr, ini));  // the "flush" call
}

TEST_F(Profile, FileNameMatchedWithoutCase) {
    const fs::path ini = file("machine.ini", "[A]\nk=1\n");
    EXPECT_EQ(get(dir_ / "MACHINE.INI", "A", "k"), "1");
    // The write must find the existing file under its other spelling. The folder listing below
    // shows that no second file was made.
    ASSERT_TRUE(write_private_profile_string("A", "k", "2", dir_ / "Machine.Ini"));
    EXPECT_EQ(read_bytes(ini), "[A]\nk=2\n");
    EXPECT_EQ(folder_names(dir_.path()), std::vector<std::string>{"machine.ini"});
}

// A write creates a missing file but not a missing folder, and the reason arrives in ec.
TEST_F(Profile, MissingFolderFails) {
    std::error_code ec;
    EXPECT_FALSE(write_private_profile_string("A", "k", "v", dir_ / "no/such.ini", &ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST_F(Profile, ReadOnlyFileMadeWritableOnceAndRetried) {
    const fs::path ini = file("ro.ini", "[A]\nk=1\n");
    ASSERT_TRUE(set_read_only(ini));
    std::error_code ec;
    // The single attempt neither clears the read-only mark nor changes a byte; the mark is cleared
    // only by the retrying form below.
    EXPECT_FALSE(write_private_profile_string_once("A", "k", "2", ini, &ec));
    EXPECT_EQ(ec, std::errc::permission_denied);
    EXPECT_EQ(read_bytes(ini), "[A]\nk=1\n");
    EXPECT_TRUE(is_read_only(ini));

    EXPECT_TRUE(write_private_profile_string("A", "k", "2", ini));
    EXPECT_EQ(read_bytes(ini), "[A]\nk=2\n");
    EXPECT_FALSE(is_read_only(ini));
}

TEST_F(Profile, CrashBetweenWriteAndRenameKeepsOriginal) {
    const std::string original = "; keep me\r\n[Settings]\r\nSN=1\r\n";
    const fs::path ini = file("Machine.ini", original);
    // This read fills the cache first, so the read after the failed write would show a cache that
    // had taken over the new value too early.
    EXPECT_EQ(get(ini, "Settings", "SN"), "1");  // now cached
    // The hook runs when the temporary file is already written but has not yet replaced the
    // original; returning crash ends the write there.
    testing::set_before_rename_hook([](const fs::path&, const fs::path&) { return testing::BeforeRename::crash; });
    const bool ok = write_private_profile_string("Settings", "SN", "2", ini);
    // The hook is taken out before the result is checked, so that it cannot affect later writes.
    testing::set_before_rename_hook(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(read_bytes(ini), original);
    EXPECT_EQ(get(ini, "Settings", "SN"), "1");
    EXPECT_EQ(folder_names(dir_.path()).size(), 2u);  // the stray temporary file

    // After the "restart" the next write works and the stray file does not matter.
    profile_cache_clear();
    // With the cache emptied, this value has to come from the file on disk.
    EXPECT_EQ(get(ini, "Settings", "SN"), "1");
    EXPECT_TRUE(write_private_profile_string("Settings", "SN", "3", ini));
    EXPECT_EQ(read_bytes(ini), "; keep me\r\n[Settings]\r\nSN=3\r\n");
}

TEST_F(Profile, OutsideChangesAreSeen) {
    const fs::path ini = file("ext.ini", "[A]\nk=1\n");
    EXPECT_EQ(get(ini, "A", "k"), "1");
    // Neither size nor inode tells the two versions apart, and the time between them is very
    // short, so a cached copy must not be relied on here.
    write_bytes(ini, "[A]\nk=2\n");  // same size, same inode, right away
    EXPECT_EQ(get(ini, "A", "k"), "2");
    // A file that disappears after being read must give the default and not its last known value.
    fs::remove(ini);
    EXPECT_EQ(get(ini, "A", "k"), "DEF");
}

TEST_F(Profile, CachedReadsSeeOldFilesChangeInPlace) {
    const fs::path ini = file("old.ini", "[A]\nk=1\n");
    // Let the file age beyond the "racy" window (200 ms) so that it is cached.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // The first read can fill the cache and the second can be served from it, so the change below
    // has to be noticed against a cached copy.
    EXPECT_EQ(get(ini, "A", "k"), "1");
    EXPECT_EQ(get(ini, "A", "k"), "1");
    write_bytes(ini, "[A]\nk=2\n");
    EXPECT_EQ(get(ini, "A", "k"), "2");
}

// While a ProfileReadBatch is alive, reads on its thread keep the state found at the first look at
// each file. A write from that thread ends this held state, and so does the end of the outermost
// batch.
TEST_F(Profile, ReadBatchLooksAtEachFileOnceAndSeesItsOwnWrites) {
    const fs::path ini = file("batch.ini", "[A]\nk=1\n");
    const fs::path missing = dir_ / "later.ini";
    {
        ProfileReadBatch reads;
        EXPECT_EQ(get(ini, "A", "k"), "1");
        // That the file does not exist is remembered as well, so creating it below stays unseen
        // for now.
        EXPECT_EQ(get(missing, "A", "k"), "DEF");
        write_bytes(ini, "[A]\nk=2\n");  // outside the batch's own writes
        write_bytes(missing, "[A]\nk=3\n");
        EXPECT_EQ(get(ini, "A", "k"), "1") << "the batch reads the file as it first stood";
        EXPECT_EQ(get(missing, "A", "k"), "DEF");
        {
            ProfileReadBatch inner;  // adds nothing to the outer batch
            EXPECT_EQ(get(ini, "A", "k"), "1");
        }
        EXPECT_EQ(get(ini, "A", "k"), "1") << "the inner batch's end leaves the outer one open";
        // The batch belongs to the thread that opened it, so this thread sees the new value while
        // the outer one still reads 1.
        std::thread other([&] { EXPECT_EQ(get(ini, "A", "k"), "2") << "other threads read as ever"; });
        other.join();
        // The write starts from the file as it is on disk, so the outside change k=2 is kept and
        // "j" is added to it.
        ASSERT_TRUE(write_private_profile_string("A", "j", "4", ini));
        EXPECT_EQ(get(ini, "A", "j"), "4") << "its own writes are seen";
        EXPECT_EQ(get(ini, "A", "k"), "2");
        // The write went to the other file, yet this one is looked at again too.
        EXPECT_EQ(get(missing, "A", "k"), "3");
    }
    write_bytes(ini, "[A]\nk=5\n");
    EXPECT_EQ(get(ini, "A", "k"), "5") << "after the batch every read looks again";
}

// A write reads the whole file, changes it and replaces it. Two overlapping writes that began from
// the same text would drop one of the edits, and the counts of four sections with ten keys each
// would come out short. The file does not exist at the start, so its creation is contested as
// well.
TEST_F(Profile, ConcurrentWritersLoseNothing) {
    const fs::path ini = dir_ / "threads.ini";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                EXPECT_TRUE(write_private_profile_string("T" + std::to_string(t), "k" + std::to_string(i), "v", ini));
        });
    // The counts below are final only once all writers have finished.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(get_profile_section_names(ini).size(), 4u);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(get_profile_key_names("t" + std::to_string(t), ini).size(), 10u);
}

}  // namespace
}  // namespace platform

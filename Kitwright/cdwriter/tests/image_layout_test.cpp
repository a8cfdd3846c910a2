// Image layout: sector numbers, names and records, read back by isoinfo and
// xorriso as any computer reading the install CD would.

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "Kitwright/cdwriter/image_records.h"
#include "Kitwright/cdwriter/tests/cdwriter_fixture.h"

namespace {

using namespace cdwtest;
using cdw::kSector;

// Adds raw readers for a finished image to the shared fixture, so the tests can check bytes at
// fixed offsets of the disc format beside what isoinfo and xorriso report. None of the helpers
// checks bounds: the caller picks a sector inside the image and keeps the byte vector alive while
// it uses the pointer.
struct ImageLayoutTest : CdwriterFixture {
    // Widening n before the multiplication keeps the byte offset from wrapping at 32 bits.
    const uint8_t* sector(const std::vector<uint8_t>& image, uint32_t n) { return image.data() + size_t{n} * kSector; }
    // The last byte is widened to unsigned first, since shifting a value of 0x80 or more by 24
    // would run into the sign bit of an int. The bytes E8 03 00 00 read as 1000.
    static uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
    // Every record of a folder's sectors, checked not to straddle one.
    static std::vector<std::string> record_names(const uint8_t* start, uint32_t bytes) {
        std::vector<std::string> names;
        for (uint32_t s = 0; s < bytes; s += kSector) {
            // A zero length byte ends the records of a sector and the rest is padding, so the
            // outer loop goes on at the next sector boundary instead of stopping.
            for (uint32_t at = 0; at < kSector && start[s + at] != 0;) {
                const uint8_t length = start[s + at];
                // EXPECT rather than ASSERT, because gtest's ASSERT macros can only leave a
                // function that returns void.
                EXPECT_LE(at + length, kSector) << "a record straddles a sector";
                // Byte 32 of a record holds the length of the name and the name starts at byte 33.
                // Names are kept as raw bytes, so Joliet names stay two bytes per character, and
                // the "." and ".." records come back as names too.
                names.emplace_back(reinterpret_cast<const char*>(start + s + at + 33), start[s + at + 32]);
                at += length;
            }
        }
        return names;
    }
};

// The total adds up as 16 reserved sectors (0 to 15), the primary descriptor at 16, the Joliet one
// at 17, the terminator at 18, four path tables at 19 to 22 and the two root folders at 23 and 24.
// A sector added to the header moves every number checked after it.
TEST_F(ImageLayoutTest, EmptyTreeWithJolietIsTwentyFiveSectors) {
    burner->SetVolumeName("empty");
    EXPECT_EQ(burner->BuildImage(), 25u);
    const cdw::ImageLayout& layout = burner->tree().layout;
    EXPECT_EQ(layout.joliet_descriptor, 17u);
    EXPECT_EQ(layout.terminator, 18u);
    // The root's path table entry takes 8 fixed bytes, a one-byte name and a pad byte to an even
    // length: 10.
    EXPECT_EQ(layout.iso_path_size, 10u);
    EXPECT_EQ(layout.iso_path_le, 19u);
    EXPECT_EQ(layout.iso_path_be, 20u);
    EXPECT_EQ(layout.joliet_path_le, 21u);
    EXPECT_EQ(layout.joliet_path_be, 22u);
    EXPECT_EQ(burner->tree().folders[0]->iso_sector, 23u);
    EXPECT_EQ(burner->tree().folders[0]->joliet_sector, 24u);
    const fs::path image = write_image();
    EXPECT_EQ(fs::file_size(image), 25u * kSector);
    const std::string info = run("isoinfo -d -i " + image.string());
    EXPECT_NE(info.find("Volume id: EMPTY"), std::string::npos) << info;
    EXPECT_NE(info.find("Joliet with UCS level 1 found"), std::string::npos) << info;
    EXPECT_NE(info.find("Volume size is: 25"), std::string::npos) << info;
    const std::string listing = run("xorriso -indev " + image.string() + " -find / -exec lsdl --");
    EXPECT_EQ(listing.find("FAILURE"), std::string::npos) << listing;
}

TEST_F(ImageLayoutTest, ReadmeWithoutDotAndItsContentReadBack) {
    file("README", 3000);
    file("empty.txt", 0);
    file("after.bin", 10);
    const fs::path image = image_of_source();
    const cdw::ImageTree& tree = burner->tree();
    const cdw::ImageEntry* readme = nullptr;
    for (const auto& entry : tree.entries)
        if (entry->long_name == "README.;1") readme = entry.get();
    // Has to be an ASSERT: the lines below dereference the pointer.
    ASSERT_NE(readme, nullptr);
    EXPECT_EQ(readme->iso_name, "README.;1");
    // 3000 bytes take two sectors, 10 bytes one, an empty file none.
    EXPECT_EQ(tree.layout.image_sectors - tree.layout.first_file_sector, 3u);
    // Entry sectors count from the first file sector, not from the start of the image. README
    // fills sectors 0 and 1 when it is laid out first, which puts after.bin at 2; otherwise
    // after.bin is at 0. Both orders pass, so the test doesn't depend on the order in which the
    // folder is read.
    for (const auto& entry : tree.entries) {
        if (entry->long_name == "empty.txt;1") {
            EXPECT_EQ(entry->sector, 0u);
        }
        if (entry->long_name == "after.bin;1") {
            EXPECT_EQ(entry->sector, readme->sector == 0 ? 2u : 0u);
        }
    }
    EXPECT_NE(run("isoinfo -l -i " + image.string()).find("README.;1"), std::string::npos);
    const std::string joliet = run("isoinfo -J -l -i " + image.string());
    EXPECT_NE(joliet.find("README.;1"), std::string::npos) << joliet;
    EXPECT_NE(joliet.find("empty.txt"), std::string::npos) << joliet;
    // isoinfo -x prints a file's content to standard output, so this compares all 3000 bytes and
    // would also show a wrong length.
    const std::string content = run("isoinfo -J -x '/README.;1' -i " + image.string());
    std::ifstream in(source / "README", std::ios::binary);
    EXPECT_EQ(content, std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(run("isoinfo -J -x '/empty.txt;1' -i " + image.string()), "");
}

TEST_F(ImageLayoutTest, VolumeNameWholeInPrimaryAndSixteenInJoliet) {
    burner->SetVolumeName("Machine Package 2026");
    burner->BuildImage();
    const std::vector<uint8_t> image = read_bytes(write_image());
    // The volume name starts at byte 40 of the descriptor. The 20 letters are followed by a zero
    // byte, which the comparison includes; the explicit length of 21 is needed because a plain
    // literal would end at that zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sector(image, 16) + 40), 21),
              std::string("MACHINE PACKAGE 2026\0", 21));
    const uint8_t* joliet = sector(image, 17);
    std::string name;
    // The Joliet name field has 32 bytes, which hold 16 big-endian UCS-2 characters: the high byte
    // at 40 + i, zero for these letters, and the low byte at 41 + i. "Machine Package " with its
    // space is exactly 16, so "2026" is cut off.
    for (int i = 0; i < 32; i += 2) {
        EXPECT_EQ(joliet[40 + i], 0);
        name += static_cast<char>(joliet[41 + i]);
    }
    EXPECT_EQ(name, "Machine Package ");
    // The escape sequence %/@ at byte 88 marks the descriptor as Joliet with UCS-2 level 1;
    // readers look for it before they use the Joliet tree.
    EXPECT_EQ(joliet[88], 0x25);
    EXPECT_EQ(joliet[89], 0x2F);
    EXPECT_EQ(joliet[90], 0x40);
}

TEST_F(ImageLayoutTest, NestedFoldersInPathTableOrderReadBack) {
    file("zeta/one.txt", 100);
    file("alpha/deep/two.txt", 5000);
    file("alpha/three.txt", 1);
    file("Top File.txt", 20);
    const fs::path image = image_of_source();
    const cdw::ImageTree& tree = burner->tree();
    // Children: subfolders first, then files.
    const cdw::ImageDir& root = *tree.folders[0];
    ASSERT_EQ(root.children.size(), 3u);
    EXPECT_TRUE(root.children[0]->is_folder);
    EXPECT_TRUE(root.children[1]->is_folder);
    EXPECT_EQ(root.children[2]->long_name, "Top File.txt;1");
    // Path table: the root, then by parent number and name.
    std::vector<std::string> order;
    // A walk down the tree would put "deep" right after "alpha". Here alpha and zeta both have
    // parent 1 and become folders 2 and 3, while deep has parent 2 and so follows both.
    for (const cdw::ImageDir* folder : tree.path_order) order.push_back(folder->long_name);
    EXPECT_EQ(order, (std::vector<std::string>{"ROOT_DIR", "alpha", "zeta", "deep"}));
    const std::string files = run("isoinfo -J -f -i " + image.string());
    for (const char* path : {"/alpha/deep/two.txt", "/alpha/three.txt", "/zeta/one.txt", "/Top File.txt"})
        EXPECT_NE(files.find(path), std::string::npos) << path << "\n" << files;
    const std::string iso = run("isoinfo -f -i " + image.string());
    EXPECT_NE(iso.find("/ALPHA/DEEP/TWO.TXT;1"), std::string::npos) << iso;
    const std::string found = run("xorriso -indev " + image.string() + " -find / -type f");
    EXPECT_NE(found.find("'/alpha/deep/two.txt'"), std::string::npos) << found;
    // xorriso copies files out to disk only with -osirrox on. Its own output is thrown away and
    // its exit status ignored: "same" is printed only if cmp finds the extracted file equal to the
    // source.
    EXPECT_EQ(run("xorriso -osirrox on -indev " + image.string() + " -extract /alpha/deep/two.txt " +
                  (scratch / "two.txt").string() + " >/dev/null 2>&1; cmp " + (scratch / "two.txt").string() + " " +
                  (source / "alpha/deep/two.txt").string() + " && echo same"),
              "same\n");
}

TEST_F(ImageLayoutTest, FolderPastOneSectorTakesTwoWithoutStraddling) {
    // Joliet records of 108 bytes: 25 pass one sector; the ISO records of
    // their 8.3 names fit one.
    for (int i = 10; i < 35; ++i) file("many/a file with a long name number " + std::to_string(i) + ".txt", 10);
    const fs::path image = image_of_source();
    const cdw::ImageDir& many = *burner->tree().folders[1];
    // Folder sizes are whole sectors, padding included, which is why they are compared with
    // multiples of kSector.
    EXPECT_EQ(many.joliet_size, 2 * kSector);
    EXPECT_EQ(many.iso_size, kSector);
    const std::vector<uint8_t> bytes = read_bytes(image);
    // 25 files plus the "." and ".." records make 27. A reader that lost the records after the
    // first sector's padding would count fewer.
    EXPECT_EQ(record_names(sector(bytes, many.joliet_sector), many.joliet_size).size(), 27u);
    const std::string files = run("isoinfo -J -f -i " + image.string());
    for (int i = 10; i < 35; ++i) EXPECT_NE(files.find("number " + std::to_string(i) + ".txt"), std::string::npos) << i;
}

TEST_F(ImageLayoutTest, BootImageCatalogueAndRefusedSizes) {
    const fs::path floppy = file("boot/floppy.img", 1474560);
    const fs::path small = file("boot/small.img", 1228800);
    // Only the size of 1474560 bytes is taken here; a 1228800-byte floppy image and a null path
    // are refused, and the refusals don't stop the valid image from being set afterwards.
    EXPECT_FALSE(burner->SetBootImage(small.c_str()));
    EXPECT_FALSE(burner->SetBootImage(nullptr));
    ASSERT_TRUE(burner->SetBootImage(floppy.c_str()));
    file("readme.txt", 10);
    fs::remove_all(source / "boot/small.img");
    burner->AddFile("\\", (source / "readme.txt").string());
    const uint32_t sectors = burner->BuildImage();
    const cdw::ImageLayout& layout = burner->tree().layout;
    // El Torito fixes the boot record at sector 17, so with a boot image the Joliet descriptor
    // can't be there as it is in the empty tree.
    EXPECT_EQ(layout.boot_record, 17u);
    EXPECT_EQ(layout.boot_image - layout.boot_catalogue, 1u);
    // 1474560 bytes divided by 2048 are 720 sectors, so the files start straight after the floppy
    // image.
    EXPECT_EQ(layout.first_file_sector - layout.boot_image, 720u);
    EXPECT_EQ(sectors, layout.first_file_sector + 1);
    const fs::path image = write_image();
    const std::vector<uint8_t> bytes = read_bytes(image);
    const uint8_t* catalogue = sector(bytes, layout.boot_catalogue);
    // Byte 71 of the boot record points to the catalogue. The catalogue has 32-byte entries: the
    // first is the validation entry, the second the boot entry, whose byte 1 (33 here) gives the
    // media type, 2 for a 1.44 MB floppy, and whose byte 8 (40 here) gives the image's sector.
    EXPECT_EQ(le32(sector(bytes, 17) + 71), layout.boot_catalogue);
    EXPECT_EQ(catalogue[33], 2);
    EXPECT_EQ(le32(catalogue + 40), layout.boot_image);
    // The sixteen 16-bit words of the validation entry must add up to zero modulo 65536; the cast
    // back to 16 bits on each step drops the carry.
    uint16_t sum = 0;
    for (int i = 0; i < 32; i += 2) sum = static_cast<uint16_t>(sum + (catalogue[i] | catalogue[i + 1] << 8));
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(std::memcmp(sector(bytes, layout.boot_image), read_bytes(floppy).data(), 1474560), 0);
    const std::string info = run("isoinfo -d -i " + image.string());
    EXPECT_NE(info.find("El Torito VD version 1 found"), std::string::npos) << info;
    const std::string report = run("xorriso -indev " + image.string() + " -report_el_torito plain");
    EXPECT_NE(report.find("El Torito boot img :   1  BIOS  y  fd1.4"), std::string::npos) << report;
}

TEST_F(ImageLayoutTest, AddingAFolderTwiceUpdatesItsEntries) {
    file("sub/a.txt", 10);
    file("b.txt", 10);
    burner->AddFolder("\\", source.string(), "*.*", true, false);
    const size_t entries = burner->tree().entries.size();
    file("b.txt", 5000);
    // The same folder with a trailing slash has to match the existing entries by name. b.txt then
    // keeps its one entry and takes the new size of 5000, and the folders stay at two, the root
    // and sub.
    burner->AddFolder("\\", source.string() + "/", "*.*", true, false);
    EXPECT_EQ(burner->tree().entries.size(), entries);
    EXPECT_EQ(burner->tree().folders.size(), 2u);
    for (const auto& entry : burner->tree().entries)
        if (entry->long_name == "b.txt;1") {
            EXPECT_EQ(entry->size, 5000u);
        }
    // The target folder must already be in the tree. An unknown one yields null or 0, and the
    // entry count shows that nothing was added on the way.
    EXPECT_EQ(burner->AddFile("\\nowhere", (source / "b.txt").string()), nullptr);
    EXPECT_EQ(burner->AddFolder("\\nowhere", source.string(), "*.*", true, false), 0);
    EXPECT_EQ(burner->tree().entries.size(), entries);
}

TEST_F(ImageLayoutTest, IsoNamesOfSiblingsAreDistinct) {
    cdw::ImageTree tree;
    cdw::cdw_reset_tree(tree);
    // The tree holds its folders through pointers, so this reference stays good while cdw_add_dir
    // adds more folders.
    cdw::ImageDir& root = *tree.folders[0];
    // The order of the cases matters, as each name avoids those added before it. A name that
    // doesn't fit 8.3 keeps six characters and gets a ~ and a number. Spaces and extra dots drop
    // out ("Top File" gives TOPFIL~1), other unsuitable characters become underscores, and html is
    // cut to HTM. Files end in ";1", folders don't.
    const struct {
        const char* name;
        bool folder;
        const char* iso;
    } cases[] = {
        {"ConfigurationA1", true, "CONFIG~1"},
        {"ConfigurationA2", true, "CONFIG~2"},
        {"Leadscrew_comp_X.lec", false, "LEADSC~1.LEC;1"},
        {"Leadscrew_comp_Z.lec", false, "LEADSC~2.LEC;1"},
        {"LEADSC~3.LEC", false, "LEADSC~3.LEC;1"},  // already 8.3: kept, and taken
        {"Leadscrew_comp_Y.lec", false, "LEADSC~4.LEC;1"},
        {"readme.txt", false, "README.TXT;1"},
        {"Makefile", false, "MAKEFILE.;1"},
        {"Top File.txt", false, "TOPFIL~1.TXT;1"},
        {".profile", false, "PROFIL~1.;1"},
        {"archive.tar.gz", false, "ARCHIV~1.GZ;1"},
        {"Dat[1]+\xc3\xbc.html", false, "DAT_1_~1.HTM;1"},
    };
    for (const auto& c : cases) {
        cdw::FindData find;
        find.name = c.name;
        find.is_folder = c.folder;
        const cdw::ImageEntry* entry = nullptr;
        // The file call returns the entry itself. For a folder the result is only tested, and the
        // entry is taken from the end of root's children, where the new one was just put.
        if (!c.folder)
            entry = cdw::cdw_add_entry(tree, root, find, "/x");
        else if (cdw::cdw_add_dir(tree, root, find))
            entry = root.children.back();
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->iso_name, c.iso) << c.name;
    }
    // Folder 0 is the root and 1 is ConfigurationA1, so 2 is ConfigurationA2: the folder record
    // has to carry the same short name as its entry.
    EXPECT_EQ(tree.folders[2]->iso_name, "CONFIG~2");
    // Added again, a name keeps its own tail.
    cdw::FindData again;
    again.name = "Leadscrew_comp_X.lec";
    EXPECT_EQ(cdw::cdw_add_entry(tree, root, again, "/x")->iso_name, "LEADSC~1.LEC;1");
    // The numbers 1 to 4 are taken, so these six names get 5 to 10. The tenth needs two digits,
    // and the stem shrinks from LEADSC to LEADS to stay within eight characters.
    for (int i = 5; i <= 10; ++i) {
        again.name = "Leadscrew_comp_" + std::to_string(i) + ".lec";
        cdw::cdw_add_entry(tree, root, again, "/x");
    }
    EXPECT_EQ(root.children.back()->iso_name, "LEADS~10.LEC;1");

    // Readers without Joliet see each file under its own name.
    file("Leadscrew_comp_X.lec", 10, 'x');
    file("Leadscrew_comp_Z.lec", 10, 'z');
    const fs::path image = image_of_source();
    const std::string listing = run("isoinfo -f -i " + image.string());
    for (const char* name : {"/LEADSC~1.LEC;1", "/LEADSC~2.LEC;1"})
        EXPECT_NE(listing.find(name), std::string::npos) << listing;
    // Which file gets ~1 depends on the order of adding, so "xz" and "zx" both pass. "xx" or "zz"
    // would mean that two names lead to the same data.
    std::string contents;
    for (const char* name : {"/LEADSC~1.LEC;1", "/LEADSC~2.LEC;1"})
        contents += run("isoinfo -x '" + std::string(name) + "' -i " + image.string()).substr(0, 1);
    EXPECT_TRUE(contents == "xz" || contents == "zx") << contents;
}

TEST_F(ImageLayoutTest, PatternsMatchWithoutCaseAndStarDotStarTakesAll) {
    file("Setup.TXT", 1);
    file("notes.txt", 1);
    file("Makefile", 1);
    // Setup.TXT and notes.txt match, which makes 2. The second call matches all three files, even
    // Makefile without a dot, but adds only that one, as the others are already there.
    burner->AddFolder("\\", source.string(), "*.txt", false, false);
    EXPECT_EQ(burner->tree().entries.size(), 2u);
    burner->AddFolder("\\", source.string(), "*.*", false, false);
    EXPECT_EQ(burner->tree().entries.size(), 3u);
}

TEST_F(ImageLayoutTest, EntriesPastTheRecordLimitsAreRefused) {
    cdw::ImageTree tree;
    cdw::cdw_reset_tree(tree);
    cdw::ImageDir& root = *tree.folders[0];
    cdw::FindData find;
    // The length byte of a record limits the name. A Joliet record has 33 fixed bytes and two per
    // character: 110 characters give 253, padded to 254, while 111 give 255, padded to 256, which
    // no longer fits a byte.
    find.name = std::string(104, 'n') + ".txt";  // 108 + ";1": 110 characters
    EXPECT_NE(cdw::cdw_add_entry(tree, root, find, "/x"), nullptr);
    find.name = std::string(105, 'n') + ".txt";
    EXPECT_EQ(cdw::cdw_add_entry(tree, root, find, "/x"), nullptr);
    find.name = "huge.bin";
    // A record stores the size in 32 bits, so 4294967296 is refused and 4294967295 is the largest
    // size taken. The same name is used for both, which shows that the refusal left no entry
    // behind.
    find.size = uint64_t{1} << 32;
    EXPECT_EQ(cdw::cdw_add_entry(tree, root, find, "/x"), nullptr);
    find.size = (uint64_t{1} << 32) - 1;
    EXPECT_NE(cdw::cdw_add_entry(tree, root, find, "/x"), nullptr);
    cdw::FindData folder;
    // Folder names carry no ";1", so here 111 letters alone pass the limit.
    folder.name = std::string(111, 'f');
    folder.is_folder = true;
    EXPECT_EQ(cdw::cdw_add_dir(tree, root, folder), nullptr);
    EXPECT_EQ(tree.entries.size(), 2u);
}

TEST_F(ImageLayoutTest, DatesAreLocalWithTheOffsetAndSectorsFollowTheSession) {
    const fs::path path = file("dated.txt", 10);
    const std::time_t when = 1700000000;  // 2023-11-14 22:13:20 UTC
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    burner->AddFolder("\\", source.string(), "*.*", false, false);
    burner->BuildImage();
    // The burner hands out its tree as const. The test moves the session start after BuildImage
    // and writes the header itself, to show that the layout stays relative and the start is added
    // only in the written bytes.
    cdw::ImageTree& tree = const_cast<cdw::ImageTree&>(burner->tree());
    tree.session_start = 1000;
    const std::vector<uint8_t> header = cdw::cdw_write_header(tree);
    std::tm local{};
    localtime_r(&when, &local);
    const uint8_t* pvd = header.data() + 16 * kSector;
    // Offsets in the primary descriptor: 140 is the little-endian path table, 156 the root
    // folder's record with its sector at byte 2, and 80 the volume size, which also counts from
    // the start of the disc.
    EXPECT_EQ(le32(pvd + 140), 1000u + tree.layout.iso_path_le);
    EXPECT_EQ(le32(pvd + 156 + 2), 1000u + tree.folders[0]->iso_sector);
    EXPECT_EQ(le32(pvd + 80), 1000u + tree.layout.image_sectors);
    const uint8_t* records = header.data() + size_t{tree.folders[0]->iso_sector} * kSector;
    // The "." and ".." records take 34 bytes each, so the first real record, dated.txt, starts at
    // byte 68.
    const uint8_t* record = records + 68;
    EXPECT_EQ(le32(record + 2), 1000u + tree.layout.first_file_sector);
    // Records count years from 1900 as tm_year does, so 2023 is 123, but months from 1 where
    // tm_mon starts at 0. The expected values use the machine's own time zone, so the test holds
    // in any zone.
    EXPECT_EQ(record[18], local.tm_year);
    EXPECT_EQ(record[19], local.tm_mon + 1);
    EXPECT_EQ(record[20], local.tm_mday);
    EXPECT_EQ(record[21], local.tm_hour);
    EXPECT_EQ(record[22], local.tm_min);
    // The offset from UTC is a signed byte in steps of 15 minutes: one hour ahead is 3600 / 900 =
    // 4, five hours behind is -20.
    EXPECT_EQ(static_cast<int8_t>(record[24]), static_cast<int8_t>(local.tm_gmtoff / 900));
    EXPECT_EQ(records[18], 0);  // "." carries a zero date
}

}  // namespace

// Burns to the simulated drive: the disc's sectors, the command sequence by
// disc type, awkward drives, cancelling and missing sources.

#include <algorithm>
#include <cstring>
#include <optional>

#include "Kitwright/cdwriter/mmc_commands.h"
#include "Kitwright/cdwriter/tests/cdwriter_fixture.h"
#include "platform/time/clock.h"

namespace {

using namespace cdwtest;
using Bytes = std::vector<uint8_t>;

// Runs whole burns against the simulated drive and judges them by the command blocks it recorded
// and the sectors it holds. A test normally selects the drive, puts files in the source folder,
// lays them out and calls burn(), which blocks until the completion callback has come. Selecting
// clears the command record, so sent() and opcodes() show what followed it. A manual clock stands
// in for real time unless a test resets it, which those that stop a running burn do.
struct BurnerTest : CdwriterFixture {
    platform::ManualClock manual_clock;
    // Declared after manual_clock because members are destroyed in reverse order: the scoped clock
    // must go before the clock it was made from. Tests that need real time reset it first.
    std::optional<platform::ScopedClock> clock{manual_clock};  // the drive's 100 ms and 5 s waits pass at once

    // Replaces the disc with one of the given profile and default contents, so a burn starts from
    // a blank disc of that type.
    void load(uint16_t profile) {
        hwsim::SimulatedDisc disc;
        disc.profile = profile;
        drive->load(disc);
    }
    // Clearing the record drops the commands that finding and selecting the drive sent. A failed
    // ASSERT here leaves only this helper; the calling test goes on.
    void select() {
        ASSERT_EQ(burner->GetDriveCount(), 1u);
        ASSERT_TRUE(burner->SelectDrive(0));
        drive->clear_commands();
    }
    // The sizes cover the layout's edge cases at 2048 bytes a sector: 3000 bytes end inside a
    // second sector, 300000 bytes end inside the 147th, and one file has no content. A file added
    // afterwards makes this layout stale.
    void lay_out_sample() {
        file("README", 3000);
        file("data/big.bin", 300000);
        file("data/empty", 0);
        burner->SetVolumeName("Sample");
        burner->AddFolder("\\", source.string(), "*.*", true, false);
        burner->BuildImage();
    }
    // Returns -2 when Burn refuses at once and no callback is due, -1 when none comes in time, and
    // otherwise the callback's status, 0 for success and 1 for failure in these tests.
    int burn() {
        Completion done;
        if (!burner->Burn(Completion::store, &done)) return -2;
        const int status = done.wait();
        // The count can be read right after the wait because the callback raises it before it
        // hands over the status.
        EXPECT_EQ(done.calls, 1);
        return status;
    }
    // Copies the blocks with this operation code in the order they were sent, so front() and
    // back() are the first and last of their kind.
    std::vector<Bytes> sent(uint8_t opcode) {
        std::vector<Bytes> found;
        for (const Bytes& cdb : drive->commands())
            if (cdb[0] == opcode) found.push_back(cdb);
        return found;
    }
    std::vector<uint8_t> opcodes() {
        std::vector<uint8_t> all;
        for (const Bytes& cdb : drive->commands()) all.push_back(cdb[0]);
        return all;
    }
    // Looks for `wanted` as a subsequence: other commands may stand between two matches. Each
    // match moves `at` one further, so a code listed twice must have been sent twice.
    static bool in_order(const std::vector<uint8_t>& all, const std::vector<uint8_t>& wanted) {
        auto at = all.begin();
        for (uint8_t op : wanted) {
            at = std::find(at, all.end(), op);
            if (at == all.end()) return false;
            ++at;
        }
        return true;
    }
};

TEST_F(BurnerTest, DefaultsOfANewBurner) {
    EXPECT_TRUE(burner->GetUnderrunProtection());
    EXPECT_FALSE(burner->GetTestWrite());
    EXPECT_FALSE(burner->GetCloseDisc());
    EXPECT_TRUE(burner->GetJoliet());
    EXPECT_EQ(burner->GetBufferSize(), 8u * 1024 * 1024);
    // A size below the minimum is raised, not refused: 1000 bytes become 2 MiB.
    burner->SetBufferSize(1000);
    EXPECT_EQ(burner->GetBufferSize(), 2u * 1024 * 1024);
    EXPECT_STREQ(cdw::CMCDBurner::GetVersion(), "1.00.0");
}

TEST_F(BurnerTest, CdRIsWrittenAsTheImageFileAndLeftOpen) {
    select();
    lay_out_sample();
    // The image file comes from the same layout as the burn, so it serves as the expected content
    // of the disc.
    const Bytes image = read_bytes(write_image());
    drive->clear_commands();
    ASSERT_EQ(burn(), 0);
    const hwsim::SimulatedDisc disc = drive->disc();
    ASSERT_EQ(disc.sessions.size(), 1u);
    EXPECT_FALSE(disc.finalised);
    EXPECT_EQ(disc.sessions[0].sectors * cdw::kSectorSize, image.size());
    EXPECT_EQ(drive->read_sectors(0, disc.sessions[0].sectors), image);
    // Writer: prepare, write, close track and session with a further one allowed, load.
    EXPECT_TRUE(in_order(opcodes(), {0x35, 0x01, 0x5A, 0x55, 0x51, 0x52, 0x5A, 0x55, 0xBB, 0x2A,
                                     0x35, 0x5B, 0x5A, 0x55, 0x5B, 0x51, 0x1E, 0x1B, 0x01, 0x00}));
    // Byte 2 tells track (1) from session (2), and byte 1 is the immediate bit. The track close is
    // waited for; the session close returns at once, so the drive has to be polled for its end.
    EXPECT_EQ(sent(0x5B).front(), (Bytes{0x5B, 0, 1, 0, 0, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(sent(0x5B).back(), (Bytes{0x5B, 1, 2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent(0xB6).size(), 0u);
    // READ BUFFER CAPACITY after the third block and then every sixth.
    const size_t blocks = sent(0x2A).size();
    // The count is unsigned, so fewer than three blocks would wrap in the subtraction below. As an
    // example, 15 blocks give 1 + 12 / 6 = 3 queries: after blocks 3, 9 and 15.
    ASSERT_GE(blocks, 3u);
    EXPECT_EQ(sent(0x5C).size(), 1 + (blocks - 3) / 6);
    EXPECT_EQ(burner->GetStatus(), cdw::kPhaseIdle);
}

TEST_F(BurnerTest, CloseDiscOptionFinalises) {
    select();
    lay_out_sample();
    // Set after the layout was built: unlike the Joliet flag, this option leaves the layout
    // current.
    burner->SetCloseDisc(true);
    ASSERT_EQ(burn(), 0);
    EXPECT_TRUE(drive->disc().finalised);
}

TEST_F(BurnerTest, SecondSessionStartsAtTheNextWritableAddress) {
    select();
    lay_out_sample();
    ASSERT_EQ(burn(), 0);
    // Without an import the new tree knows nothing of the first session, so the second one holds
    // second.txt alone.
    burner->ResetTree();
    file("second.txt", 100);
    burner->SetVolumeName("Second");
    burner->AddFile("\\", (source / "second.txt").string());
    burner->BuildImage();
    ASSERT_EQ(burn(), 0);
    const hwsim::SimulatedDisc disc = drive->disc();
    ASSERT_EQ(disc.sessions.size(), 2u);
    const uint32_t start = disc.sessions[1].start;
    EXPECT_EQ(burner->tree().session_start, start);
    // The primary volume descriptor stands 16 sectors into its session, not at sector 16 of the
    // disc.
    const Bytes pvd = drive->read_sectors(start + 16, 1);
    // The size is little-endian at byte 80. The cast keeps the top byte out of the sign bit: an
    // uint8_t would be promoted to a signed int before the shift.
    const uint32_t volume_size = pvd[80] | pvd[81] << 8 | pvd[82] << 16 | uint32_t{pvd[83]} << 24;
    // The volume size counts from the disc's sector 0. A session of 200 sectors starting at 1000
    // must record 1200.
    EXPECT_EQ(volume_size, start + disc.sessions[1].sectors);
}

TEST_F(BurnerTest, DvdRReservesTheTrackAndOnlySynchronises) {
    load(0x0011);
    select();
    lay_out_sample();
    ASSERT_EQ(burn(), 0);
    const uint32_t sectors = burner->tree().layout.image_sectors;
    ASSERT_EQ(sent(0x53).size(), 1u);
    // RESERVE TRACK carries its size big-endian in bytes 5 to 8. The temporary vector lives until
    // the end of the statement, so the pointer into it is good for this call.
    EXPECT_EQ(cdw::be32(&sent(0x53)[0][5]), sectors);
    EXPECT_EQ(sent(0xB6).size(), 1u);
    EXPECT_EQ(sent(0xBF).size(), 1u);
    // No track or session is closed on this disc; the last SYNCHRONIZE CACHE, sent with the
    // immediate bit (byte 1 = 2), ends the write.
    EXPECT_EQ(sent(0x5B).size(), 0u);
    EXPECT_EQ(sent(0x35).back(), (Bytes{0x35, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Only the low four bits hold the write type and, in the next byte, the track mode. The upper
    // bits change with test write, underrun protection and multi-session.
    EXPECT_EQ(drive->write_parameters_byte(2) & 0x0F, 2);  // session at once
    EXPECT_EQ(drive->write_parameters_byte(3) & 0x0F, 5);
}

TEST_F(BurnerTest, NotReadyAndBusyWritesAreSentAgain) {
    select();
    lay_out_sample();
    // Three "not ready" and two busy answers refuse five writes; the sixth attempt is the first to
    // be accepted.
    drive->not_ready_writes(3);
    drive->busy_writes(2);
    ASSERT_EQ(burn(), 0);
    const std::vector<Bytes> writes = sent(0x2A);
    ASSERT_GE(writes.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(writes[i], writes[0]) << i;  // the first block, six times
    // The seventh write has another address or length, so the writer moved on once the first block
    // was taken.
    EXPECT_NE(writes[6], writes[0]);
    EXPECT_EQ(drive->read_sectors(0, 1).size(), cdw::kSectorSize);
}

TEST_F(BurnerTest, WriteFailsAfterTenThousandRepeats) {
    select();
    lay_out_sample();
    // More refusals than the writer has repeats, so the drive does not recover before it gives up.
    drive->not_ready_writes(20000);
    const uint64_t started = manual_clock.now_ms();
    ASSERT_EQ(burn(), 1);
    // One first attempt and 10000 repeats. At 100 ms a repeat that is 1,000,000 ms, nearly 17
    // minutes, which pass on the manual clock only.
    EXPECT_EQ(sent(0x2A).size(), 10001u);
    EXPECT_GE(manual_clock.now_ms() - started, 10000u * 100);
}

TEST_F(BurnerTest, FinishingDriveIsPolledEveryFiveSeconds) {
    select();
    lay_out_sample();
    drive->finishing_polls(3);
    drive->clear_commands();
    const uint64_t started = manual_clock.now_ms();
    ASSERT_EQ(burn(), 0);
    // After the session is closed: three "not ready" answers, then ready.
    const std::vector<uint8_t> all = opcodes();
    // The reverse search finds the last close command, and base() turns it into the forward
    // iterator just behind it. What is counted from there are the polls after the session close,
    // not the READ DISC INFORMATION sent before writing.
    const auto closed = std::find(all.rbegin(), all.rend(), 0x5B).base();
    EXPECT_EQ(std::count(closed, all.end(), 0x51), 4);
    // Four polls need four waits of 5000 ms, so the one that finds the drive ready has its own
    // wait too.
    EXPECT_GE(manual_clock.now_ms() - started, 4u * 5000);
}

TEST_F(BurnerTest, MediumErrorFailsTheBurnButClosesTheDisc) {
    select();
    lay_out_sample();
    // A medium error is final, unlike "not ready" and busy: the block is sent once and not
    // repeated, yet both the track and the session are still closed.
    drive->failing_writes(1);
    ASSERT_EQ(burn(), 1);
    EXPECT_EQ(sent(0x2A).size(), 1u);
    EXPECT_EQ(sent(0x5B).size(), 2u);
}

TEST_F(BurnerTest, ChangedMediumIsOpenedAgain) {
    select();
    lay_out_sample();
    // The change is reported to the next command, so the burn has to reopen the device and still
    // write one complete session.
    drive->change_medium();
    ASSERT_EQ(burn(), 0);
    EXPECT_EQ(drive->disc().sessions.size(), 1u);
}

TEST_F(BurnerTest, NothingLaidOutIsRefused) {
    lay_out_sample();
    EXPECT_FALSE(burner->Burn(nullptr));  // no drive selected
    EXPECT_TRUE(sent(0x2A).empty());
    burner->ResetTree();
    // With a drive now selected, the empty tree is the only reason left for the refusal that
    // follows.
    select();
    EXPECT_FALSE(burner->Burn(nullptr));
    EXPECT_EQ(burner->GetLastError(), cdw::kErrorNothingLaidOut);
    lay_out_sample();
    file("late.txt", 10);
    burner->AddFile("\\", (source / "late.txt").string());  // the layout is no longer current
    EXPECT_FALSE(burner->WriteImageFile((scratch / "x.iso").string(), nullptr));
    EXPECT_EQ(burner->GetLastError(), cdw::kErrorNothingLaidOut);
    EXPECT_EQ(burner->GetLastError(), 0);  // reading cleared it
    // The Joliet flag decides which descriptors the layout made room for.
    burner->BuildImage();
    // Setting the flag to the value it already has keeps the layout current; the change to false
    // further down makes it stale.
    burner->SetJoliet(true);
    EXPECT_TRUE(burner->WriteImageFile((scratch / "same.iso").string(), nullptr));
    burner->SetJoliet(false);
    EXPECT_FALSE(burner->WriteImageFile((scratch / "y.iso").string(), nullptr));
    EXPECT_EQ(burner->GetLastError(), cdw::kErrorNothingLaidOut);
    EXPECT_TRUE(sent(0x2A).empty());
}

TEST_F(BurnerTest, MissingSourceFileFailsWithErrorTwo) {
    select();
    lay_out_sample();
    // The file goes after the layout was built, so its size is already fixed and only reading it
    // can reveal the loss. The tree is small enough for this to show while the buffer is first
    // being filled.
    fs::remove(source / "README");
    EXPECT_EQ(burn(), -2);  // found before the writer started
    EXPECT_EQ(burner->GetLastError(), cdw::kErrorSourceUnreadable);
    EXPECT_TRUE(sent(0x2A).empty());

    // Found after the writer started: what was queued is written, the disc closed.
    burner->ResetTree();
    burner->SetBufferSize(cdw::kMinimumBufferSize);
    // At 3 MiB this file is larger than the minimum buffer. The reader can reach gone.bin only
    // after the writer has taken blocks out, so the failure has to come while writing.
    burner->AddFile("\\", file("first.bin", 3 * 1024 * 1024).string());
    burner->AddFile("\\", file("gone.bin", 100).string());
    burner->BuildImage();
    fs::remove(source / "gone.bin");
    // The burn was accepted, so the failure arrives as the callback's status 1 and not as the -2
    // of a refusal.
    ASSERT_EQ(burn(), 1);
    EXPECT_EQ(burner->GetLastError(), cdw::kErrorSourceUnreadable);
    EXPECT_FALSE(sent(0x5B).empty());
}

TEST_F(BurnerTest, ImageFileIsBurnedAsItIs) {
    select();
    lay_out_sample();
    const fs::path image = write_image();
    // With the tree emptied, the burn can only take its data from the image file; it needs no
    // layout.
    burner->ResetTree();
    Completion done;
    ASSERT_TRUE(burner->BurnImageFile(image.string(), Completion::store, &done));
    ASSERT_EQ(done.wait(), 0);
    const Bytes bytes = read_bytes(image);
    EXPECT_EQ(drive->read_sectors(0, static_cast<uint32_t>(bytes.size() / cdw::kSectorSize)), bytes);
    EXPECT_FALSE(burner->BurnImageFile((scratch / "none.iso").string(), nullptr));
    EXPECT_EQ(burner->GetLastError(), cdw::kErrorSourceUnreadable);
}

TEST_F(BurnerTest, ImageFileThatCannotBeCreated) {
    lay_out_sample();
    // Writing an image needs no drive, and none is selected here. The missing parent folder makes
    // the creation fail at once, before a callback is due.
    EXPECT_FALSE(burner->WriteImageFile((scratch / "no/such/folder/x.iso").string(), nullptr));
    EXPECT_EQ(burner->GetLastError(), cdw::kErrorImageFileNotCreated);
}

TEST_F(BurnerTest, ImportedSessionIsCarriedIntoTheNextOne) {
    select();
    lay_out_sample();
    ASSERT_EQ(burn(), 0);
    burner->ResetTree();
    ASSERT_EQ(burner->ImportSession(0, "\\"), 1);
    const cdw::ImageEntry* readme = nullptr;
    for (const auto& entry : burner->tree().entries)
        if (entry->long_name == "README.;1") readme = entry.get();
    ASSERT_NE(readme, nullptr);
    EXPECT_TRUE(readme->carried_over);
    EXPECT_EQ(readme->size, 3000u);
    // The lookup takes a non-const tree while the burner hands out a const one. Finding \data
    // shows that folders are imported along with files.
    EXPECT_NE(cdw::cdw_find_dir(const_cast<cdw::ImageTree&>(burner->tree()), "\\data"), nullptr);
    burner->AddFile("\\", file("new.txt", 10).string());
    burner->BuildImage();
    ASSERT_EQ(burn(), 0);
    const hwsim::SimulatedDisc disc = drive->disc();
    ASSERT_EQ(disc.sessions.size(), 2u);
    const uint32_t end = disc.sessions[1].start + disc.sessions[1].sectors;
    // Read from sector 0 although only the second session is examined: its directory points to
    // file data that still lies in the first one, by absolute address.
    const Bytes whole = drive->read_sectors(0, end);
    const fs::path dump = scratch / "disc.img";
    // The temporary stream is closed at the end of this statement, so the dump is complete on disk
    // before isoinfo opens it.
    std::ofstream(dump, std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(whole.size()));
    // -T gives isoinfo the sector where the session starts, so it reads the second session's
    // descriptors and not the first's.
    const std::string session = " -T " + std::to_string(disc.sessions[1].start) + " -i " + dump.string();
    const std::string files = run("isoinfo -J -f" + session);
    EXPECT_NE(files.find("/new.txt"), std::string::npos) << files;
    EXPECT_NE(files.find("/data/big.bin"), std::string::npos) << files;
    std::ifstream in(source / "README", std::ios::binary);
    // run() mixes error output into the text, so a warning from isoinfo breaks the comparison as
    // surely as wrong content does.
    EXPECT_EQ(run("isoinfo -J -x '/README.;1'" + session), std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST_F(BurnerTest, ReplacedCarriedOverFileGetsNewContent) {
    select();
    file("README", 3000, 'a');
    burner->AddFolder("\\", source.string(), "*.*", true, false);
    burner->BuildImage();
    ASSERT_EQ(burn(), 0);
    burner->ResetTree();
    ASSERT_EQ(burner->ImportSession(0, "\\"), 1);
    // The old content uses the letters a to g and the new one q to w, so no byte matches by
    // chance. The size grows from two sectors to three, so the old extent could not hold it.
    file("README", 5000, 'q');  // new content, new size
    const cdw::ImageEntry* readme = burner->AddFile("\\", (source / "README").string());
    ASSERT_NE(readme, nullptr);
    EXPECT_FALSE(readme->carried_over);
    // The added file takes the place of the imported entry of the same name; it doesn't become a
    // second one beside it.
    EXPECT_EQ(burner->tree().entries.size(), 1u);
    burner->BuildImage();
    ASSERT_EQ(burn(), 0);
    const hwsim::SimulatedDisc disc = drive->disc();
    ASSERT_EQ(disc.sessions.size(), 2u);
    const Bytes whole = drive->read_sectors(0, disc.sessions[1].start + disc.sessions[1].sectors);
    const fs::path dump = scratch / "disc.img";
    std::ofstream(dump, std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(whole.size()));
    const std::string session = " -T " + std::to_string(disc.sessions[1].start) + " -i " + dump.string();
    std::ifstream in(source / "README", std::ios::binary);
    EXPECT_EQ(run("isoinfo -J -x '/README.;1'" + session), std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST_F(BurnerTest, CorruptSessionIsReadWithinBounds) {
    hwsim::SimulatedDisc disc;
    disc.sessions.push_back({0, 40});
    disc.finalised = true;
    // Brings a sector to full size, the new bytes being zero, so the records below need to set
    // only the bytes that matter.
    auto sector = [&](uint32_t n) -> std::vector<uint8_t>& {
        disc.sectors[n].resize(cdw::kSectorSize);
        return disc.sectors[n];
    };
    // Writes a directory record by hand: extent at byte 2, size at 10, flags at 25 and name length
    // at 32. Just the little-endian copies of the numbers are filled in. Joliet names take two
    // bytes a character, high byte first, so the letters go to 34, 36 and so on.
    auto record = [](std::vector<uint8_t>& s, size_t at, uint8_t length, uint32_t extent, uint32_t size, uint8_t flags,
                     const std::string& name) {
        s[at] = length;
        for (int i = 0; i < 4; ++i) {
            s[at + 2 + i] = static_cast<uint8_t>(extent >> (8 * i));
            s[at + 10 + i] = static_cast<uint8_t>(size >> (8 * i));
        }
        s[at + 25] = flags;
        s[at + 32] = static_cast<uint8_t>(2 * name.size());
        // Stops at the end of the name, the record or the sector. For "straddles" at 2000 the
        // letters start at 2034, so seven fit before 2048 and the last two are dropped.
        for (size_t i = 0; i < name.size() && 34 + 2 * i < length && at + 34 + 2 * i < s.size(); ++i)
            s[at + 34 + 2 * i] = static_cast<uint8_t>(name[i]);
    };
    std::vector<uint8_t>& svd = sector(16);
    // Type 2 is a supplementary volume descriptor, the kind that holds a Joliet tree.
    svd[0] = 2;
    std::memcpy(svd.data() + 1, "CD001", 5);
    record(svd, 156, 34, 20, 2048, 2, "");
    // The helper recorded a name length of 0 for the empty name. The root's name is a single zero
    // byte, so its length must be 1.
    svd[156 + 32] = 1;
    std::vector<uint8_t>& root = sector(20);
    record(root, 0, 34, 20, 2048, 2, "");
    root[32] = 1;
    record(root, 34, 34, 20, 2048, 2, "");
    root[34 + 32] = 1;
    // The name byte 1 marks the parent entry, as 0 marks the folder itself. The root is its own
    // parent, hence sector 20 again.
    root[34 + 33] = 1;
    record(root, 68, 44, 20, 2048, 2, "loop");         // the folder itself again
    record(root, 112, 44, 21, 0xFFFFFFFF, 2, "huge");  // an extent no folder has
    record(root, 156, 48, 30, 10, 0, "file.txt");
    record(root, 2000, 200, 31, 10, 0, "straddles");  // runs past its sector
    drive->load(disc);
    select();
    // An entry made before the import shows whether a failed import leaves the existing tree as it
    // was.
    file("kept.txt", 10);
    burner->AddFile("\\", (source / "kept.txt").string());
    EXPECT_EQ(burner->ImportSession(0, "\\"), 0);
    // Nothing of the damaged session joins the tree; what was there stays.
    ASSERT_EQ(burner->tree().entries.size(), 1u);
    EXPECT_EQ(burner->tree().entries[0]->long_name, "kept.txt;1");
    EXPECT_EQ(burner->GetStatus(), cdw::kPhaseIdle);
}

TEST_F(BurnerTest, CancelStopsAndJoinsBothThreads) {
    clock.reset();  // real time: the writer retries every 100 ms until cancelled
    select();
    // The 6 MiB file doesn't fit into the minimum buffer. With the writer stuck on its first block
    // the reader has to wait for room, so the cancel must release both threads.
    burner->SetBufferSize(cdw::kMinimumBufferSize);
    file("big.bin", 6 * 1024 * 1024);
    burner->AddFolder("\\", source.string(), "*.*", false, false);
    burner->BuildImage();
    // Beyond the writer's 10000 repeats, which take over 16 minutes in real time, so only the
    // cancel can end this burn soon.
    drive->not_ready_writes(1000000);
    Completion done;
    ASSERT_TRUE(burner->Burn(Completion::store, &done));
    burner->Cancel();
    // Joined: the callback has already come, once, with a failure.
    ASSERT_EQ(done.wait(std::chrono::seconds(0)), 1);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(burner->GetStatus(), cdw::kPhaseCancelled);
    EXPECT_EQ(burner->GetLastError(), cdw::kErrorCancelled);
}

TEST_F(BurnerTest, DestroyingABurningBurnerStopsAndJoins) {
    clock.reset();  // real time, as in the cancel above
    select();
    burner->SetBufferSize(cdw::kMinimumBufferSize);
    file("big.bin", 6 * 1024 * 1024);
    burner->AddFolder("\\", source.string(), "*.*", false, false);
    burner->BuildImage();
    drive->not_ready_writes(1000000);
    Completion done;
    ASSERT_TRUE(burner->Burn(Completion::store, &done));
    // Measured on the steady clock because the manual one no longer drives the burner. Three
    // seconds leave room for a 100 ms retry wait but not for the retries to run out.
    const auto started = std::chrono::steady_clock::now();
    burner.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    // A wait of zero seconds gives -1 unless the callback came before the destructor returned.
    EXPECT_EQ(done.wait(std::chrono::seconds(0)), 1);
    EXPECT_EQ(done.calls, 1);
}

TEST_F(BurnerTest, TreeChangedDuringABurnLeavesTheBurnAlone) {
    select();
    burner->SetBufferSize(cdw::kMinimumBufferSize);
    file("big.bin", 6 * 1024 * 1024);
    file("small.txt", 10);
    burner->AddFolder("\\", source.string(), "*.*", false, false);
    burner->BuildImage();
    const Bytes image = read_bytes(write_image());
    Completion done;
    ASSERT_TRUE(burner->Burn(Completion::store, &done));
    // The burn must hold on to its own tree and layout: what it writes has to match the image
    // taken beforehand, whatever happens to the burner's tree.
    burner->ResetTree();  // the next image, while the reader still streams this one
    burner->AddFile("\\", file("other.txt", 5).string());
    ASSERT_EQ(done.wait(), 0);
    EXPECT_EQ(drive->read_sectors(0, static_cast<uint32_t>(image.size() / cdw::kSectorSize)), image);
}

TEST_F(BurnerTest, CallbackMayDestroyTheBurner) {
    select();
    lay_out_sample();
    // Takes the burner out of the fixture, whose own pointer is then empty, so TearDown has
    // nothing left to destroy.
    struct Owner {
        std::unique_ptr<cdw::CMCDBurner> burner;
        Completion done;
    } owner{std::move(burner), {}};
    ASSERT_TRUE(owner.burner->Burn(
        [](int status, void* user) {
            auto* o = static_cast<Owner*>(user);
            // Destroyed before the status is stored, so a finished wait shows that the destructor
            // returned inside the callback. After making the call, the burn must not touch the
            // burner again.
            o->burner.reset();
            Completion::store(status, &o->done);
        },
        &owner));
    EXPECT_EQ(owner.done.wait(), 0);
}

}  // namespace

namespace {

TEST_F(BurnerTest, DiscFiguresOfABlankAndAWrittenDisc) {
    load(0x000A);  // CD-RW
    select();
    EXPECT_EQ(burner->GetDiscType(), cdw::kDiscCdRw);
    EXPECT_TRUE(burner->IsDiscErasable());
    EXPECT_TRUE(burner->IsDiscWritable());
    // A minute has 60 x 75 = 4500 sectors, so 79:59.74 is 355500 + 4425 + 74 = 359999.
    EXPECT_EQ(burner->GetDiscCapacity(), 79u * 4500 + 59 * 75 + 74);  // the ATIP's lead-out
    EXPECT_EQ(burner->GetSessionCount(), 0);
    EXPECT_EQ(burner->GetFreeSectors(), hwsim::SimulatedDisc{}.capacity);
    EXPECT_EQ(burner->GetMaxWriteSpeed(), 48);
    lay_out_sample();
    burner->SetCloseDisc(true);
    ASSERT_EQ(burn(), 0);
    EXPECT_EQ(burner->GetSessionCount(), 1);
    // The count and the writable state are asked anew after the burn; closing the disc leaves no
    // room for a further session.
    EXPECT_FALSE(burner->IsDiscWritable());
    EXPECT_GT(burner->GetDriveBufferSize(), 0u);
}

TEST_F(BurnerTest, BlankingErasesARewritableDiscOnly) {
    load(0x000A);
    select();
    lay_out_sample();
    ASSERT_EQ(burn(), 0);
    Completion blanked;
    ASSERT_TRUE(burner->BlankDisc(true, Completion::store, &blanked));
    EXPECT_EQ(blanked.wait(), 0);
    // 0x11 is the immediate bit with the fast type; blanking the whole disc sends 0 here.
    EXPECT_EQ(sent(0xA1).back()[1], 0x11);
    EXPECT_TRUE(drive->disc().sessions.empty());
    EXPECT_EQ(burner->GetStatus(), cdw::kPhaseIdle);

    load(0x0009);  // CD-R
    Completion refused;
    // A disc that can't be erased isn't refused by the call itself. The failure comes through the
    // callback, so callers must check the status as well.
    ASSERT_TRUE(burner->BlankDisc(false, Completion::store, &refused));
    EXPECT_EQ(refused.wait(), 1);
}

}  // namespace

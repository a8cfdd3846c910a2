/*
 * Turns a finished turning recording into a text listing or a PNG picture. Both ways load the file
 * into a Reader, which copies it into a scratch recorder and replays the records one by one into a
 * player: one that prints them, or the solid player drawing into a window that exists only as a
 * size. Failures are reported as a false result with a message in `error`.
 */
#include "control/lathe/verify/turn_record_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "control/lathe/verify/turn_recorder.h"
#include "control/lathe/verify/turn_solid_player.h"

namespace lathe_verify {
namespace {

constexpr std::size_t kCopyChunk = 40;  // the most a single record write holds

// Gives the player its picture size. Invalidate has nothing to do, because the picture is read
// once after the replay.
class ImageWindow : public verify::PlayerWindow {
public:
    ImageWindow(int width, int height) : width_(width), height_(height) {}
    int ClientWidth() const override { return width_; }
    int ClientHeight() const override { return height_; }
    void Invalidate(int, int, int, int) override {}

private:
    int width_, height_;
};

class ListingPlayer : public CTurnVerifyPlayer {
public:
    explicit ListingPlayer(std::FILE* out) : out_(out) {}
    int MoveTo(const double p[4], uint8_t mask) override { return Move("moveto", p, mask); }
    int Feed(const double p[4], uint8_t mask) override { return Move("feed", p, mask); }
    int Rapid(const double p[4], uint8_t mask) override { return Move("rapid", p, mask); }
    int Arc(const double e[4], const double c[4], uint8_t mask, int plane, bool clockwise) override {
        std::fprintf(out_, "arc %s plane %d mask %d Z %.6f X %.6f centre %.6f %.6f\n", clockwise ? "cw" : "ccw", plane,
                     mask, e[0], e[1], c[0], c[1]);
        return 1;
    }
    // Null `points` lists as 0 points whatever `count` says.
    int Tool(int number, int count, const double* points, int32_t) override {
        std::fprintf(out_, "tool %d, %d outline points%s\n", number, points ? count : 0, points ? "" : " (none)");
        return 1;
    }
    int DataBlock(int type, const uint8_t*, int length) override {
        std::fprintf(out_, "data type %d, %d bytes\n", type, length);
        return 1;
    }

private:
    // Prints the first two coordinates only. X appears as recorded, that is, already negated.
    int Move(const char* what, const double p[4], uint8_t mask) {
        std::fprintf(out_, "%s mask %d Z %.6f X %.6f\n", what, mask, p[0], p[1]);
        return 1;
    }
    std::FILE* out_;
};

// The recorder reads only what it wrote: the file's bytes go through a
// recorder of its own on a scratch copy, which it deletes at the end.
struct Reader {
    // Process id and object address keep the scratch names of readers that exist at the same time
    // apart. Failures are left in `error`, which has to be checked before Play is called.
    explicit Reader(const std::string& path)
        : recorder(std::filesystem::temp_directory_path().string() + "/turn-read-" + std::to_string(::getpid()) + "-" +
                       std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".ncp",
                   true) {
        // A folder opens as a stream too, and its first read throws.
        std::error_code ec;
        std::ifstream in;
        // With `ec` a failed check does not throw; the stream just stays closed and is reported
        // below.
        if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
        if (!in.is_open() || !in) {
            error = "cannot read " + path;
            return;
        }
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        recorder.SetModeFlags(CTurnVerifyRecorder::kModeVerifyRun);  // writes never wait for a reader
        if (!recorder.Start()) {
            error = "cannot make a scratch copy of " + path;
            return;
        }
        // Copies in pieces of at most kCopyChunk: 100 bytes go as 40, 40 and 20.
        for (std::size_t at = 0; at < bytes.size(); at += kCopyChunk) {
            const std::size_t n = std::min(kCopyChunk, bytes.size() - at);
            if (!recorder.Store().Write(reinterpret_cast<const uint8_t*>(bytes.data() + at), n)) {
                error = "cannot make a scratch copy of " + path;
                return;
            }
        }
    }
    // Every record into `player`; false at the first that fails.
    bool Play(CTurnVerifyPlayer& player, const double start[2]) {
        double position[4] = {start[0], start[1], 0, 0};
        int64_t offset = recorder.FirstRecordOffset();
        do {
            // Replay moves `offset` on to the next record, and 0 ends the loop, so the place of
            // the record being tried is kept for the message.
            const int64_t at = offset;
            if (!recorder.Replay(offset, position, &player)) {
                error = "the record at byte " + std::to_string(at) + " cannot be replayed";
                return false;
            }
        } while (offset != 0);
        return true;
    }
    CTurnVerifyRecorder recorder;
    std::string error;
};

}  // namespace

bool dump_turn_records(const std::string& path, std::FILE* out, std::string& error) {
    Reader reader(path);
    ListingPlayer listing(out);
    const double start[2] = {0, 0};
    // Play's result can be dropped because a failure also sets reader.error. Records listed before
    // the failure stay in `out`.
    if (reader.error.empty()) reader.Play(listing, start);
    error = reader.error;
    return error.empty();
}

bool render_turn_recording(const std::string& path, const std::string& png, int width, int height,
                           const std::string& profile, std::string& error) {
    Reader reader(path);
    if (!reader.error.empty()) {
        error = reader.error;
        return false;
    }
    CTurnSolidPlayer player;
    // Has to come before Open, which draws the stock and chuck from the setup. Without a profile
    // the player keeps the setup it was built with.
    if (!profile.empty()) load_turn_setup(platform::ProfileFile(profile.c_str()), "Verify", player.Setup());
    ImageWindow window(width, height);
    if (!player.Open(&window)) {
        error = "cannot make a picture of " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    player.SetDisplayOff(true);  // at full speed, the tool not shown
    // Recorded X is negated, so the start must be too: a tool position of 2.1, 0.6 starts the
    // replay at 2.1, -0.6.
    const double start[2] = {player.Setup().initToolPos[0], -player.Setup().initToolPos[1]};
    if (!reader.Play(player, start)) {
        error = reader.error;
        return false;
    }
    // The format is named, so the file's extension does not decide it.
    if (!player.Picture().save(QString::fromStdString(png), "PNG")) {
        error = "cannot write " + png;
        return false;
    }
    return true;
}

}  // namespace lathe_verify

/*
 * Prints a verification recording as text, one line per record handed to the player. dump_records
 * opens the file through a recorder and replays it into a ListingPlayer, whose overrides write to
 * the caller's stream instead of drawing.
 */
#include "control/verify/record_listing.h"

#include "control/verify/verify_player.h"
#include "control/verify/verify_recorder.h"

namespace verify {
namespace {

// A player that prints what it is given.
class ListingPlayer : public CVerifyPlayer {
public:
    // The player marks itself opened, having no window or engine to open. The stream stays the
    // caller's and is not closed here.
    explicit ListingPlayer(std::FILE* out) : out_(out) { SetOpened(true); }
    int MoveTo(const double p[3], uint8_t mask) override { return Move("move", p, mask); }
    int Feed(const double p[3], uint8_t mask) override { return Move("feed", p, mask); }
    int Rapid(const double p[3], uint8_t mask) override { return Move("rapid", p, mask); }
    int Arc(const double e[3], const double c[3], uint8_t mask, int plane, bool ccw) override {
        static const char* const kPlanes[] = {"XY", "ZX", "YZ"};
        // A plane outside 0 to 2 is listed as XY, which keeps the index inside the table. The
        // centre's numbers carry a sign even when positive.
        std::fprintf(out_, "arc %s %s mask %u end %.6f %.6f %.6f centre %+.6f %+.6f %+.6f\n", ccw ? "ccw" : "cw",
                     kPlanes[plane >= 0 && plane < 3 ? plane : 0], mask, e[0], e[1], e[2], c[0], c[1], c[2]);
        return 1;
    }
    int Tool(const ToolValues& t) override {
        std::fprintf(out_, "tool %d slot %d shape %u diameter %.6f length %.6f extra %.6f angle %.6f\n", t.number,
                     t.slot, t.shape, t.diameter, t.length, t.extra, t.angle);
        return 1;
    }
    // Only the type and length are listed; the bytes themselves are left out.
    int Blob(int type, const uint8_t*, int length) override {
        std::fprintf(out_, "data type %d length %d\n", type, length);
        return 1;
    }
    int Refresh() override { return 1; }
    VerifySetupPlayer& GetSetup() override { return setup_; }

private:
    int Move(const char* name, const double p[3], uint8_t mask) {
        std::fprintf(out_, "%s mask %u %.6f %.6f %.6f\n", name, mask, p[0], p[1], p[2]);
        return 1;
    }
    std::FILE* out_;
    VerifySetupSolid setup_;
};

}  // namespace

// Returns false with the reason in `error` when the file cannot be opened or the replay fails.
// Lines printed before a failure stay in `out`, so the listing may be partial.
bool dump_records(const std::string& path, std::FILE* out, std::string& error) {
    CFileRecorder recorder(nullptr, path, true);
    if (!recorder.OpenExisting()) {
        error = "cannot open " + path;
        return false;
    }
    ListingPlayer player(out);
    // Starting values for the replay, which takes both by name; `at` supplies the offset for the
    // error text.
    double position[3] = {0, 0, 0};
    int64_t at = 0;
    if (recorder.ReplayAll(&player, position, at)) return true;
    error = path + ": damaged record at offset " + std::to_string(at);
    return false;
}

}  // namespace verify

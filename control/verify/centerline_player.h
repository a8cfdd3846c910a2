#pragma once
// The centre-line player: the tool path as lines in window pixels over the
// stock box, and the tool marker. It only makes the line list; a view draws
// it (the verification window with OpenGL, verifyncp into an image), and
// draws the marker over the picture.

#include <cstdint>
#include <mutex>
#include <vector>

#include "control/verify/centerline_projection.h"
#include "control/verify/verify_player.h"

namespace verify {

enum PenKind : uint8_t { PEN_TOOL = 0, PEN_FEED = 1, PEN_RAPID = 2, PEN_STOCK = 3 };

struct PixelLine {
    ScreenPoint from;
    ScreenPoint to;
    PenKind pen;
};

struct Marker {
    bool shown = false;
    ScreenPoint tip;
    ScreenPoint top;
};

// What a view needs to draw: the lines from `first` on, the marker, the
// colours and the picture's generation (a new one after every Open).
struct PictureSnapshot {
    uint64_t generation = 0;
    std::size_t total = 0;
    std::vector<PixelLine> lines;
    Marker marker;
    VerifySetupCLine colours;
    bool valid = false;
};

class CCenterLinePlayer : public CVerifyPlayer {
public:
    static constexpr double kChordStep = 0.17453292519943298;  // 10 degrees
    static constexpr double kMarkerLength = 1.0;

    void CopySetup(const VerifySettings& settings) override;
    int MoveTo(const double position[3], uint8_t mask) override;
    int Feed(const double position[3], uint8_t mask) override { return Line(position, PEN_FEED); }
    int Rapid(const double position[3], uint8_t mask) override { return Line(position, PEN_RAPID); }
    int Arc(const double end[3], const double centre[3], uint8_t mask, int plane, bool ccw) override;
    int Tool(const ToolValues&) override { return 1; }
    int Blob(int, const uint8_t*, int) override { return 1; }
    int Open(PlayerWindow* window) override;
    int Refresh() override { return 1; }
    VerifySetupPlayer& GetSetup() override { return setup_; }

    void SetCLineSetup(const VerifySetupCLine& setup);
    const VerifySetupCLine& CLineSetup() const { return setup_; }
    // Lines from index `first` of the current picture (all when the
    // generation differs from `generation`), at most `most` of them.
    PictureSnapshot Snapshot(uint64_t generation, std::size_t first, std::size_t most = SIZE_MAX) const;
    std::vector<PixelLine> Lines() const;
    Marker MarkerNow() const;
    std::size_t LineCount() const;
    const ViewTransform& Transform() const { return transform_; }

private:
    int Line(const double position[3], PenKind pen);
    void AddLine(ScreenPoint from, ScreenPoint to, PenKind pen);
    void PlaceMarker(const double position[3]);
    void DrawStock();

    mutable std::mutex lock_;
    VerifySetupCLine setup_;
    ViewTransform transform_;
    std::vector<PixelLine> lines_;
    Marker marker_;
    double last_[3] = {0, 0, 0};
    uint64_t generation_ = 0;
    bool canDraw_ = false;
    bool showStock_ = true;
};

}  // namespace verify

#pragma once
// The solid turning player: a side view of the turned part cut into an
// off-screen picture. The stock is a filled rectangle with the chuck, the
// centre line and the program-zero marker; every pixel step of a move
// paints the tool outline and its mirror about the origin's row in the
// background colour, and every few steps shows the tool.

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "control/lathe/verify/turn_player.h"
#include "control/lathe/verify/turn_setup.h"
#include "control/lathe/verify/turn_viewport.h"
#include "control/verify/verify_player.h"

namespace lathe_verify {

QColor colour_of(ColourRef ref);

// The stock and chuck of one player.
struct CDBStock {
    static constexpr double kJawLength = 1.0;
    static constexpr double kChuckHeight = 6.0;
    Box stock;  // Z0..Z0+L, X0-D/2..X0+D/2
    Box outer;  // the stock and the gripped length
    double centreX = 0;
    void Set(const double origin[2], double length, double diameter);
    // The 12 points of the chuck's body and jaws.
    std::array<std::pair<double, double>, 12> ChuckOutline() const;
};

class CTurnSolidPlayer : public CTurnVerifyPlayer {
public:
    CTurnSolidPlayer();
    ~CTurnSolidPlayer() override;

    // The pause of a shown step (a sleep on the replay thread); tests set it.
    std::function<void(int ms)> pause;

    TurnVerifySetupSolid& Setup() { return setup_; }
    const TurnVerifySetupSolid& Setup() const { return setup_; }
    // Rebuilds the picture for `window`'s client size: 0 when it cannot be made.
    int Open(verify::PlayerWindow* window);
    // Keeps the world window and refits it to the new size.
    void Resize(int width, int height);
    void Draw(QPainter& painter, const QRect& clip) const;
    const QImage& Picture() const { return picture_; }
    CTurnViewport& Viewport() { return *viewport_; }
    Box StockBox() const { return stock_.stock; }

    int MoveTo(const double position[4], uint8_t mask) override;
    int Feed(const double position[4], uint8_t mask) override { return Move(position, false); }
    int Rapid(const double position[4], uint8_t mask) override { return Move(position, false); }
    int Arc(const double end[4], const double centre[4], uint8_t mask, int plane, bool clockwise) override;
    int Tool(int number, int count, const double* points, int32_t flags) override;
    int DataBlock(int, const uint8_t*, int) override { return 1; }

    bool CanGoFaster() const { return setup_.updateSpeed < 100; }
    bool CanGoSlower() const { return setup_.updateSpeed > 0; }
    int Faster(int steps);
    int Slower(int steps);
    void SetDisplayOff(bool off) { displayOff_.store(off); }
    bool DisplayOff() const { return displayOff_.load(); }
    void RecomputeSpeed();
    // Off: every cut fills the whole outline (the tests' reference).
    void SetIncrementalCuts(bool on) { incrementalCuts_ = on; }

    QPoint CurrentPixel() const { return pixel_; }
    bool ToolShown() const { return toolShown_; }
    int MovesDrawn() const { return pixelSteps_; }
    // The 1-degree segments of the last arc.
    int LastArcSegments() const { return lastArcSegments_; }

private:
    // A cut fills the runs of pixels that the outline's polygon covers, found
    // once per tool and Open: a hidden replay makes millions of them.
    struct Run {
        int y, x0, x1;  // about the tool's pixel, x1 included
    };
    struct PixelOutline {
        QPolygon outline;
        QPolygon mirrored;
        std::vector<Run> runs;
        std::vector<Run> mirroredRuns;
        QRect bounds;  // of the runs, about the tool's pixel
        QRect mirroredBounds;
        // The pixels a step of one pixel (index: (dy + 1) * 3 + dx + 1)
        // adds to a footprint already cut.
        std::array<std::vector<Run>, 9> stepRuns;
        std::array<std::vector<Run>, 9> mirroredStepRuns;
    };
    int Move(const double position[4], bool arcPoint);
    void StepTo(QPoint pixel, bool last, bool arcPoint);
    void DrawTool(bool shown);
    // Fills `runs` placed at `at` with the background; their box joins the
    // pending invalid rectangle.
    void Cut(const std::vector<Run>& runs, const QRect& bounds, QPoint at);
    // Cuts the outline and its mirror at the current pixel; after a cut one
    // pixel away only the leading edge is filled.
    void CutHere();
    void EraseShownTool();
    void DrawStock(QPainter& painter);
    void DrawZeroMarker(QPainter& painter);
    void Show();

    TurnVerifySetupSolid setup_;
    std::unique_ptr<CTurnViewport> viewport_;
    verify::PlayerWindow* window_ = nullptr;
    QImage picture_;
    CDBStock stock_;
    QPoint origin_;
    std::map<int, PixelOutline> outlines_;
    const PixelOutline* current_ = nullptr;
    QPoint pixel_;
    double world_[2] = {0, 0};
    bool toolShown_ = false;
    // The pixel whose whole footprint (and its mirror) is cut, or none.
    std::optional<QPoint> cutAt_;
    bool incrementalCuts_ = true;
    int countdown_ = 1;
    QRect pending_;
    std::atomic<bool> displayOff_{false};
    int pixelSteps_ = 0;
    int lastArcSegments_ = 0;
};

}  // namespace lathe_verify

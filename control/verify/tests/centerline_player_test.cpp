/*
 * Checks the centre-line player through the pixel lines it collects on a fixed window: which stock
 * edges it leaves out, how finely it chords arcs, and what rapids, tools and feeds do to the lines
 * and the marker. Expected pixels come from the view projection itself, so line ends are compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "control/verify/centerline_player.h"
#include "control/verify/tests/recorder_test_support.h"

namespace {

using namespace verify;
using verify_test::FixedWindow;

// A line counts once for a corner when either end falls on its projected pixel; corners that share
// a pixel would each count it.
std::vector<int> corners_touched(const CCenterLinePlayer& player, const VerifySettings& s) {
    const auto corners = stock_corners(s);
    const ViewTransform t = ViewTransform::FromSettings(s);
    std::vector<int> counts(8, 0);
    for (const PixelLine& line : player.Lines())
        for (int c = 0; c < 8; ++c)
            if (line.from == t.Project(corners[c].data()) || line.to == t.Project(corners[c].data())) ++counts[c];
    return counts;
}

TEST(CenterLineProjection, TheThreeEdgesAtTheFarCornerAreHidden) {
    struct Case {
        double theta, phi;
        int corner;
    } cases[] = {{60, 60, 0}, {200, 120, 6}, {300, 30, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        VerifySettings s;
        s.viewTheta = c.theta;
        s.viewPhi = c.phi;
        CCenterLinePlayer player;
        player.CopySetup(s);
        FixedWindow window;
        player.Open(&window);
        // A box has 12 edges; with three hidden, 9 remain.
        EXPECT_EQ(player.LineCount(), 9u);
        const auto edges = hidden_stock_edges(c.theta, c.phi);
        for (int e : edges) {
            // Hidden edges are numbered from 1, the edge table from 0.
            const auto& pair = stock_edges()[e - 1];
            EXPECT_TRUE(pair[0] == c.corner || pair[1] == c.corner) << e;
        }
        EXPECT_EQ(corners_touched(player, s)[c.corner], 0);
    }
}

class CenterLinePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.viewScale = 20;
        player.CopySetup(settings);
        player.Open(&window);
        // Open has already drawn the stock outline, so this is the baseline that Drawn subtracts;
        // the settings must be copied before it.
        stockLines = player.LineCount();
    }
    std::size_t Drawn() const { return player.LineCount() - stockLines; }
    VerifySettings settings;
    FixedWindow window;
    CCenterLinePlayer player;
    std::size_t stockLines = 0;
};

TEST_F(CenterLinePlayerTest, ArcsAreDrawnInChordsOfTenDegrees) {
    const double start[3] = {1, 0, 0};
    player.MoveTo(start, 7);
    const double offsets[3] = {-1, 0, 0};
    player.Arc(start, offsets, 3, 0, false);  // full clockwise circle
    // The end equals the start, which means a full turn and not an empty arc: 360 / 10 = 36
    // chords.
    EXPECT_EQ(Drawn(), 36u);
    const double end5[3] = {std::cos(5 * 3.14159265358979323846 / 180), std::sin(5 * 3.14159265358979323846 / 180), 0};
    player.MoveTo(start, 7);
    const std::size_t before = Drawn();
    player.Arc(end5, offsets, 3, 0, true);
    // Five degrees is less than one chord, yet it still draws one line, which stops exactly on the
    // given end.
    EXPECT_EQ(Drawn() - before, 1u);
    EXPECT_EQ(player.Lines().back().to, player.Transform().Project(end5));
}

TEST_F(CenterLinePlayerTest, RapidsAreDashedOrHiddenAndTheMarkerFollows) {
    const double a[3] = {1, 1, 0};
    player.Rapid(a, 7);
    ASSERT_EQ(Drawn(), 1u);
    EXPECT_EQ(player.Lines().back().pen, PEN_RAPID);
    VerifySetupCLine noRapid;
    noRapid.showRapid = 0;
    player.SetCLineSetup(noRapid);
    const double b[3] = {2, 1, 0};
    player.Rapid(b, 7);
    // The hidden rapid adds no line, but it still moves the position: the marker must stand at b.
    EXPECT_EQ(Drawn(), 1u);
    const Marker m = player.MarkerNow();
    EXPECT_EQ(m.tip, player.Transform().Project(b));
    const double top[3] = {2, 1, CCenterLinePlayer::kMarkerLength};
    EXPECT_EQ(m.top, player.Transform().Project(top));
    player.Tool({1, 1, 0, 3, 3, 0, 90});
    EXPECT_EQ(Drawn(), 1u);
    EXPECT_EQ(player.MarkerNow().top, m.top);
    player.Feed(a, 7);
    EXPECT_EQ(player.Lines().back().pen, PEN_FEED);
    // The feed starts at b, where the hidden rapid left the player, not at the end of the last
    // drawn line.
    EXPECT_EQ(player.Lines().back().from, m.tip);
}

}  // namespace

// Moving an object asks for the envelope to be built anew only when one is
// shown and that object owns it; with no rebuild handed in a move is safe.
#include <gtest/gtest.h>

#include <vector>

#include "sim3d/engine/envelope_follow.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {
namespace {

TEST(EnvelopeFollow, OnlyTheShownEnvelopesOwnerRebuildsIt) {
    SimWindowContext context;
    EnvelopeOwnerMoved(context, 7);  // nothing handed in yet
    std::vector<int> rebuilt;
    SetEnvelopeRebuild([&](SimWindowContext&, int intId) { rebuilt.push_back(intId); });
    const struct {
        RwClump envelope;
        int owner, moved;
        bool rebuilds;
    } cases[] = {
        {5, 7, 7, true},
        {5, 7, 8, false},  // another object
        {0, 7, 7, false},  // none shown, the owner left over
    };
    for (const auto& c : cases) {
        rebuilt.clear();
        context.envelopeClump = c.envelope;
        context.envelopeOwner = c.owner;
        EnvelopeOwnerMoved(context, c.moved);
        EXPECT_EQ(rebuilt, c.rebuilds ? std::vector<int>{c.moved} : std::vector<int>{}) << c.owner << " " << c.moved;
    }
    SetEnvelopeRebuild(nullptr);
    context.envelopeClump = 5;
    context.envelopeOwner = 7;
    EnvelopeOwnerMoved(context, 7);
    EXPECT_TRUE(rebuilt.empty());
}

}  // namespace
}  // namespace ko3d
